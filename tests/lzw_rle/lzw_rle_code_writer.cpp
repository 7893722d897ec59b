#include "lzw_rle_code_writer.h"

#include <algorithm>
#include <bit>

namespace lzw_rle_test {

void CodeWriter::bits(uint32_t value, unsigned count) { stream_.number(value, count); }

void CodeWriter::literal(uint8_t byte) {
  if (offset_layout_) {
    bits(255u - byte, width_);
  } else {
    bits(0, 1);
    bits(byte, 8);
  }
  after_code(false);
}

void CodeWriter::literals(const std::vector<uint8_t>& bytes) {
  for (uint8_t byte : bytes) literal(byte);
}

void CodeWriter::reference(uint16_t index) {
  if (offset_layout_) {
    bits(index + 256u, width_);
  } else {
    bits(1, 1);
    bits(index, width_);
  }
  after_code(true);
}

void CodeWriter::end() {
  if (offset_layout_) {
    bits(256, width_);
  } else {
    bits(1, 1);
    bits(0, width_);
  }
}

void CodeWriter::after_code(bool reference) {
  if (first_code_) {
    first_code_ = false;
    return;
  }
  history_.push_back(reference);
  if (history_.size() > 500) history_.pop_front();
  offset_layout_ = std::count(history_.begin(), history_.end(), true) >= 375;
  if (last_index_ < 7935) ++last_index_;
  unsigned highest = last_index_ + (offset_layout_ ? 256u : 0u);
  width_ = std::max(width_, static_cast<unsigned>(std::bit_width(highest)));
}

}  // namespace lzw_rle_test

#include "codecs/encoders/lzw_rle_encoder_runs.h"

#include <algorithm>

#include "codecs/lzw_rle/lzw_rle.h"

namespace codecs {
namespace {

// The most copies one escape can ask for: the count byte 255.
constexpr size_t MAX_RUN_COPIES = 254;
// Fewer copies than this are cheaper as plain bytes.
constexpr size_t MIN_RUN_COPIES = 3;
// Each escaped 0x90 becomes two bytes whatever its run, so a long run of
// them is turned this many at a time.
constexpr size_t ESCAPED_RUN_PIECE = 4096;
// The layer behind the parse is let go once it is this long.
constexpr size_t KEPT_BEHIND = 256 * 1024;

}  // namespace

std::span<const uint8_t> RunLayer::from(size_t pos, size_t wanted) {
  if (pos - start_ >= KEPT_BEHIND) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos - start_));
    start_ = pos;
  }
  while (bytes_.size() - (pos - start_) < wanted && read_ < size_) encode_next_run();
  return std::span<const uint8_t>(bytes_).subspan(pos - start_);
}

void RunLayer::encode_next_run() {
  const uint8_t byte = data_[read_];
  const size_t most = byte == LZW_ESCAPE ? std::min(size_ - read_, ESCAPED_RUN_PIECE) : size_ - read_;
  size_t run = 1;
  while (run < most && data_[read_ + run] == byte) ++run;
  read_ += run;
  if (byte == LZW_ESCAPE) {
    // An escaped 0x90 does not become the byte that runs repeat.
    for (; run > 0; --run) {
      bytes_.push_back(LZW_ESCAPE);
      bytes_.push_back(0);
    }
    return;
  }
  bytes_.push_back(byte);
  size_t copies = run - 1;
  while (copies >= MIN_RUN_COPIES) {
    size_t taken = copies < MAX_RUN_COPIES ? copies : MAX_RUN_COPIES;
    bytes_.push_back(LZW_ESCAPE);
    bytes_.push_back(static_cast<uint8_t>(taken + 1));
    copies -= taken;
  }
  bytes_.insert(bytes_.end(), copies, byte);
}

}  // namespace codecs

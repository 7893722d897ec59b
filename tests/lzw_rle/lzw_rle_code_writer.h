// Writes method 10 code streams by hand for the tests. It keeps its own small
// model of which layout and width the decoder expects for the next code: the
// dictionary grows by one index after every code but the first (up to 7935),
// the layout is the offset one while 375 or more of the last 500 recorded
// codes were references, and the width is the smallest that holds the highest
// value sendable (last_index, or last_index + 256 in the offset layout),
// never shrinking.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "bit_stream.h"

namespace lzw_rle_test {

class CodeWriter {
 public:
  void literal(uint8_t byte);
  void literals(const std::vector<uint8_t>& bytes);
  void reference(uint16_t index);
  void end();
  // Raw bits, least significant first, with no effect on the model.
  void bits(uint32_t value, unsigned count);

  bool offset_layout() const { return offset_layout_; }
  unsigned width() const { return width_; }
  uint16_t last_index() const { return last_index_; }
  std::vector<uint8_t> bytes() const { return stream_.bytes(); }

 private:
  void after_code(bool reference);

  test_support::BitStream stream_;
  bool first_code_ = true;
  std::deque<bool> history_;
  bool offset_layout_ = false;
  unsigned width_ = 1;
  uint16_t last_index_ = 0;
};

}  // namespace lzw_rle_test

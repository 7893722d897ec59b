// The run-length layer of the method 10 encoder: turns the file's bytes into
// the byte string that the decoder's 0x90 run-length stage expands back,
// made a piece at a time as the parse moves on, so that only the part of it
// ahead of the parse is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codecs {

class RunLayer {
 public:
  RunLayer(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The layer from position `pos` on: at least `wanted` bytes of it, or all
  // that is left. Positions never go back; the bytes before `pos` are let go.
  std::span<const uint8_t> from(size_t pos, size_t wanted);

 private:
  void encode_next_run();

  const uint8_t* data_;
  size_t size_;
  size_t read_ = 0;              // the file's bytes turned into the layer so far
  std::vector<uint8_t> bytes_;   // the layer from position start_ on
  size_t start_ = 0;
};

}  // namespace codecs

// The method 11 decoder over a whole stream through the host's step driver,
// with block and offer sizes from lists that are used in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/host/step_driver.h"
#include "codecs/huff_window/state.h"

namespace huff_window_test {

struct DecodeRun : codecs::StepRun {
  uint16_t last_position = 0;  // the window position after the last step
};

// Block sizes may be 0 (a step given no new byte); offers are at least 61.
DecodeRun decode_in_steps(const std::vector<uint8_t>& stream, const std::vector<size_t>& blocks,
                          const std::vector<uint16_t>& offers, size_t output_limit = SIZE_MAX);

// The extractor's blocks and output buffer.
DecodeRun decode_whole(const std::vector<uint8_t>& stream);

// A method 11 block (the state record and the decode table) on the heap,
// sized exactly, so that a sanitizer sees any access past it.
class StateBlock {
 public:
  StateBlock() : block_(std::make_unique<codecs::HuffWindowBlock>()) {}
  codecs::HuffWindowState* get() const { return &block_->state; }
  codecs::HuffWindowState* operator->() const { return get(); }
  const codecs::HuffWindowBlock& block() const { return *block_; }

 private:
  std::unique_ptr<codecs::HuffWindowBlock> block_;
};

// A block filled with garbage and then initialised.
StateBlock fresh_state();

}  // namespace huff_window_test

// One decoder step over a byte string, with its counts and output.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/huff_window/state.h"

namespace huff_window_test {

struct StepResult {
  uint16_t result;
  uint16_t consumed;
  std::vector<uint8_t> output;
};

inline StepResult step_once(codecs::HuffWindowState* state, const std::vector<uint8_t>& input, uint16_t final,
                            uint16_t offer = 4096) {
  std::vector<uint8_t> out(offer);
  uint16_t in_count = static_cast<uint16_t>(input.size());
  uint16_t out_count = offer;
  uint16_t result = codecs::huff_window_step(input.data(), &in_count, out.data(), &out_count, state, final);
  out.resize(out_count);
  return StepResult{result, in_count, out};
}

}  // namespace huff_window_test

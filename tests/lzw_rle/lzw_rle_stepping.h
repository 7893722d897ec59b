// Drives lzw_rle_step the way the extraction loop does: blocks of the stream
// are read one after the other, the unconsumed rest of a block is offered
// again, and every step gets its own output space. Each step sees buffers of
// exactly the offered sizes, so a sanitizer flags any access past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "codecs/lzw_rle_state.h"

namespace lzw_rle_test {

struct StepPlan {
  std::function<uint16_t()> block_size;   // bytes of the next block read
  std::function<uint16_t()> step_space;   // output space of the next step
  uint8_t stale_fill = 0;                 // what the state block holds before lzw_rle_init
  size_t output_limit = SIZE_MAX;         // stop once this much has been produced
};

struct Decoded {
  std::vector<uint8_t> bytes;
  bool complete = false;       // a step returned 1
  bool stalled = false;        // a step returned 0 having neither consumed nor produced
  size_t steps = 0;
};

// Called after every step with the state block as the step left it.
using StepObserver = std::function<void(const codecs::LzwRleState&)>;

Decoded decode_stream(const uint8_t* stream, size_t size, const StepPlan& plan,
                      const StepObserver& observe = {});
Decoded decode_stream(const std::vector<uint8_t>& stream, const StepPlan& plan,
                      const StepObserver& observe = {});

// Plans with fixed sizes, and with sizes drawn from 1 to the given maxima.
StepPlan fixed_plan(uint16_t block_size, uint16_t step_space);
StepPlan random_plan(uint32_t seed, uint16_t max_block_size, uint16_t max_step_space);

struct NamedPlan {
  const char* name;
  StepPlan plan;
};
// Whole blocks as the extractor reads them, one byte at a time on either or
// both sides, and random splits.
std::vector<NamedPlan> split_plans();

}  // namespace lzw_rle_test

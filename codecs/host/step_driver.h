// Runs a decoder under the step contract on the host: blocks of the stream
// read one after the other, the unconsumed rest of a block offered again at
// the advanced position, a new block read only when the old one is used up.
// A plan sets the block and offer sizes: the extractor's, fixed or random
// ones. Used by the tests, fuzzers and benchmarks of the decoders, which
// split a stream in ways the extractor's loop (sfx/expand.h) never does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "codecs/huff_window/state.h"
#include "codecs/lzw_rle/state.h"

namespace codecs {

struct StepPlan {
  std::function<uint16_t()> block_size;  // bytes of the next block read; 0 gives a step no new byte
  std::function<uint16_t()> offer;       // output space wanted by the next step
  // Not 0: the offers follow the fill of an output buffer of this size, as
  // in the extractor: it is emptied once STEP_MIN_OFFER - 1 bytes or fewer of
  // it are free, and no offer passes what is free.
  uint16_t output_buffer = 0;
  // Each step's input and output at the end of heap buffers, so that a
  // sanitizer sees any access past them.
  bool exact_buffers = true;
  bool keep_output = true;        // false: the output is only counted
  // Not empty: takes each piece of output as it comes, instead of `output`.
  std::function<void(const uint8_t* piece, size_t size)> sink;
  size_t output_limit = SIZE_MAX;  // stop once more than this has been produced
  size_t step_limit = SIZE_MAX;    // stop after this many steps
  uint8_t stale_fill = 0xA5;       // what the state block holds before the initialiser
};

struct StepRun {
  std::vector<uint8_t> output;
  size_t produced = 0;
  size_t consumed = 0;
  size_t steps = 0;
  bool done = false;     // a step returned STEP_DONE
  bool stalled = false;  // a step given input, or the final flag, did nothing at all
};

// The sizes of the extractor's loop when memory is plentiful: blocks of
// 65,024 bytes, an output buffer as large, at most 4,096 bytes offered per
// step.
StepPlan extractor_plan();
StepPlan fixed_plan(uint16_t block_size, uint16_t offer);
// Sizes drawn from 1 to the given maxima.
StepPlan random_plan(uint32_t seed, uint16_t max_block_size, uint16_t max_offer);
// The sizes of the lists used in turn.
StepPlan cycled_plan(std::vector<uint16_t> block_sizes, std::vector<uint16_t> offers);

// One step on whatever decoder and state: the contract's arguments but the state.
using StepCall = std::function<uint16_t(const uint8_t* input, uint16_t* input_count, uint8_t* output,
                                        uint16_t* output_count, uint16_t final)>;
StepRun run_steps(std::span<const uint8_t> stream, const StepPlan& plan, const StepCall& step);

// A state block of exactly `size` bytes on the heap, holding `fill` bytes:
// the extractor hands a decoder whatever its block held before.
std::unique_ptr<uint8_t[]> stale_state_block(size_t size, uint8_t fill);

// Called after every step with the state record as the step left it.
template <typename State>
using StepObserver = std::function<void(const State&)>;

// Each decoder from its initialiser on, in a state block of its own size.
StepRun run_lzw_rle(std::span<const uint8_t> stream, const StepPlan& plan,
                    const StepObserver<LzwRleState>& observe = {});
StepRun run_huff_window(std::span<const uint8_t> stream, const StepPlan& plan,
                        const StepObserver<HuffWindowState>& observe = {});

}  // namespace codecs

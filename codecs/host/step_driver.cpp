#include "codecs/host/step_driver.h"

#include <algorithm>
#include <random>

#include "codecs/huff_window/huff_window.h"
#include "codecs/lzw_rle/lzw_rle.h"

namespace codecs {

StepPlan extractor_plan() {
  StepPlan plan = fixed_plan(STEP_MAX_BLOCK, STEP_MAX_OFFER);
  plan.output_buffer = STEP_MAX_BLOCK;
  return plan;
}

StepPlan fixed_plan(uint16_t block_size, uint16_t offer) {
  StepPlan plan;
  plan.block_size = [block_size] { return block_size; };
  plan.offer = [offer] { return offer; };
  return plan;
}

StepPlan random_plan(uint32_t seed, uint16_t max_block_size, uint16_t max_offer) {
  auto random = std::make_shared<std::mt19937>(seed);
  StepPlan plan;
  plan.block_size = [random, max_block_size] {
    return std::uniform_int_distribution<uint16_t>(1, max_block_size)(*random);
  };
  plan.offer = [random, max_offer] { return std::uniform_int_distribution<uint16_t>(1, max_offer)(*random); };
  return plan;
}

StepPlan cycled_plan(std::vector<uint16_t> block_sizes, std::vector<uint16_t> offers) {
  StepPlan plan;
  plan.block_size = [sizes = std::move(block_sizes), next = size_t{0}]() mutable { return sizes[next++ % sizes.size()]; };
  plan.offer = [sizes = std::move(offers), next = size_t{0}]() mutable { return sizes[next++ % sizes.size()]; };
  return plan;
}

namespace {

// A span handed to a step, placed so that it ends where its heap allocation
// ends: a sanitizer sees any access past the span's end. The allocation is
// made anew only when a span outgrows it, not for every size.
class EndPlacedSpan {
 public:
  uint8_t* place(uint16_t size) {
    if (!storage_ || size > capacity_) {  // an empty span too points into an allocation
      storage_.reset(new uint8_t[size]);
      capacity_ = size;
    }
    return storage_.get() + (capacity_ - size);
  }

 private:
  std::unique_ptr<uint8_t[]> storage_;
  uint16_t capacity_ = 0;
};

// The loop itself, on the step as the caller's own callable: a decoder is
// called directly, not through a std::function at each of millions of steps.
template <typename Step>
StepRun drive(std::span<const uint8_t> stream, const StepPlan& plan, Step&& step) {
  StepRun run;
  // Only the fill of the extractor's output buffer matters, for the offers:
  // the output itself goes straight to its place.
  uint16_t pending = 0;
  std::vector<uint8_t> scratch;  // the space of one step, for output that is not kept
  const bool keep = plan.keep_output && !plan.sink;
  const auto going_on = [&] {
    return !run.done && !run.stalled && run.produced <= plan.output_limit && run.steps < plan.step_limit;
  };
  EndPlacedSpan exact_block;  // the block read: its end is each step's input end
  EndPlacedSpan exact_out;    // the space of one step
  // Declared once for all steps, which are given their addresses.
  uint16_t consumed = 0;
  uint16_t produced = 0;
  while (going_on()) {
    auto left = static_cast<uint16_t>(std::min<size_t>(plan.block_size(), stream.size() - run.consumed));
    const uint16_t final = run.consumed + left == stream.size() ? 1 : 0;
    const uint8_t* block = stream.data() + run.consumed;
    if (plan.exact_buffers) {
      uint8_t* copy = exact_block.place(left);
      std::copy_n(block, left, copy);
      block = copy;
    }
    const uint8_t* const block_end = block + left;
    do {
      uint16_t offer = plan.offer();
      if (plan.output_buffer != 0) {
        if (plan.output_buffer - pending < STEP_MIN_OFFER) pending = 0;
        offer = std::min<uint16_t>(offer, static_cast<uint16_t>(plan.output_buffer - pending));
      }
      uint8_t* out = nullptr;
      const size_t kept = run.output.size();
      if (plan.exact_buffers) {
        out = exact_out.place(offer);
        // Nothing of the last step's output is left there to be read.
        std::fill_n(out, offer, plan.stale_fill);
      } else if (keep) {
        run.output.resize(kept + offer);
        out = run.output.data() + kept;
      } else {
        if (scratch.size() < offer) scratch.resize(offer);
        out = scratch.data();
      }
      consumed = left;
      produced = offer;
      const uint16_t result = step(block_end - left, &consumed, out, &produced, final);
      ++run.steps;
      // A count beyond what was offered breaks the contract as a stall does.
      if (consumed > left || produced > offer) {
        if (keep) run.output.resize(kept);
        run.stalled = true;
        break;
      }
      if (plan.sink) {
        plan.sink(out, produced);
      } else if (keep) {
        if (plan.exact_buffers) {
          run.output.insert(run.output.end(), out, out + produced);
        } else {
          run.output.resize(kept + produced);
        }
      }
      pending = static_cast<uint16_t>(pending + produced);
      run.consumed += consumed;
      run.produced += produced;
      left = static_cast<uint16_t>(left - consumed);
      run.done = result == STEP_DONE;
      run.stalled = !run.done && consumed == 0 && produced == 0 && (final || left != 0);
    } while (left != 0 && going_on());
  }
  return run;
}

}  // namespace

StepRun run_steps(std::span<const uint8_t> stream, const StepPlan& plan, const StepCall& step) {
  return drive(stream, plan, step);
}

std::unique_ptr<uint8_t[]> stale_state_block(size_t size, uint8_t fill) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  std::fill_n(block.get(), size, fill);
  return block;
}

StepRun run_lzw_rle(std::span<const uint8_t> stream, const StepPlan& plan, const StepObserver<LzwRleState>& observe) {
  const std::unique_ptr<uint8_t[]> block = stale_state_block(sizeof(LzwRleState), plan.stale_fill);
  auto* state = reinterpret_cast<LzwRleState*>(block.get());
  lzw_rle_init(state);
  return drive(stream, plan, [&](const uint8_t* in, uint16_t* in_count, uint8_t* out, uint16_t* out_count,
                                 uint16_t final) {
    const uint16_t result = lzw_rle_step(in, in_count, out, out_count, state, final);
    if (observe) observe(*state);
    return result;
  });
}

StepRun run_huff_window(std::span<const uint8_t> stream, const StepPlan& plan,
                        const StepObserver<HuffWindowState>& observe) {
  const std::unique_ptr<uint8_t[]> block = stale_state_block(sizeof(HuffWindowBlock), plan.stale_fill);
  auto* state = reinterpret_cast<HuffWindowState*>(block.get());
  huff_window_init(state);
  return drive(stream, plan, [&](const uint8_t* in, uint16_t* in_count, uint8_t* out, uint16_t* out_count,
                                 uint16_t final) {
    const uint16_t result = huff_window_step(in, in_count, out, out_count, state, final);
    if (observe) observe(*state);
    return result;
  });
}

}  // namespace codecs

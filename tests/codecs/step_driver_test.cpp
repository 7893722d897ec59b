// The host's step driver, run on small decoders of the tests' own: a copier
// shows what each step is offered, others break the contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "codecs/host/step_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct StepSeen {
  uint16_t available;
  uint16_t offered;
  uint16_t final;
};

// Copies what fits and finishes once the final input is used up.
struct Copier {
  std::vector<StepSeen> seen;
  codecs::StepCall call() {
    return [this](const uint8_t* in, uint16_t* in_count, uint8_t* out, uint16_t* out_count, uint16_t final) {
      seen.push_back({*in_count, *out_count, final});
      const uint16_t count = std::min(*in_count, *out_count);
      std::copy_n(in, count, out);
      const bool all_used = count == *in_count;
      *in_count = *out_count = count;
      return final && all_used ? codecs::STEP_DONE : codecs::STEP_MORE;
    };
  }
};

Bytes counting(size_t size) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  return bytes;
}

TEST(StepDriver, EveryPlanHandsOverTheStreamInOrder) {
  const Bytes stream = counting(200000);
  struct Case {
    const char* name;
    codecs::StepPlan plan;
  };
  for (const Case& c : {Case{"extractor", codecs::extractor_plan()}, Case{"fixed", codecs::fixed_plan(700, 300)},
                        Case{"random", codecs::random_plan(5, 900, 900)},
                        Case{"cycled", codecs::cycled_plan({3, 0, 5000}, {1, 4096})}}) {
    for (bool exact : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (exact ? ", exact buffers" : ", in place"));
      codecs::StepPlan plan = c.plan;
      plan.exact_buffers = exact;
      Copier copier;
      const codecs::StepRun run = codecs::run_steps(stream, plan, copier.call());
      EXPECT_TRUE(run.done);
      EXPECT_FALSE(run.stalled);
      EXPECT_EQ(run.output, stream);
      EXPECT_EQ(run.produced, stream.size());
      EXPECT_EQ(run.consumed, stream.size());
      EXPECT_EQ(run.steps, copier.seen.size());

      Bytes sunk;
      plan.sink = [&sunk](const uint8_t* piece, size_t size) { sunk.insert(sunk.end(), piece, piece + size); };
      Copier sink_copier;
      const codecs::StepRun sunk_run = codecs::run_steps(stream, plan, sink_copier.call());
      EXPECT_TRUE(sunk_run.done);
      EXPECT_TRUE(sunk_run.output.empty());
      EXPECT_EQ(sunk, stream);
    }
  }
}

TEST(StepDriver, ExtractorPlanOffersWhatTheContractAllowsAndFlagsOnlyTheLastBlock) {
  const Bytes stream = counting(3 * 65024 + 100);
  Copier copier;
  codecs::run_steps(stream, codecs::extractor_plan(), copier.call());
  ASSERT_FALSE(copier.seen.empty());
  size_t final_steps = 0;
  for (const StepSeen& step : copier.seen) {
    EXPECT_GE(step.offered, codecs::STEP_MIN_OFFER);
    EXPECT_LE(step.offered, codecs::STEP_MAX_OFFER);
    EXPECT_LE(step.available, 65024);
    if (step.final) ++final_steps;
  }
  // The last block of 100 bytes is the only one that reaches the end.
  EXPECT_EQ(copier.seen.front().available, 65024);
  EXPECT_EQ(copier.seen.back().final, 1);
  EXPECT_EQ(final_steps, 1u);
  // Some offers were cut short by the end of the output buffer.
  EXPECT_TRUE(std::any_of(copier.seen.begin(), copier.seen.end(),
                          [](const StepSeen& step) { return step.offered < codecs::STEP_MAX_OFFER; }));
}

TEST(StepDriver, EmptyBlocksBeforeTheEndAreNotFinal) {
  const Bytes stream = counting(10);
  Copier copier;
  const codecs::StepRun run = codecs::run_steps(stream, codecs::cycled_plan({0, 4}, {4096}), copier.call());
  EXPECT_TRUE(run.done);
  EXPECT_EQ(copier.seen.front().available, 0);
  for (const StepSeen& step : copier.seen) {
    if (step.available == 0) {
      EXPECT_EQ(step.final, 0);
    }
  }
  EXPECT_EQ(copier.seen.back().final, 1);
}

TEST(StepDriver, ContractBreachesStopTheRun) {
  const Bytes stream = counting(100);
  struct Case {
    const char* name;
    codecs::StepCall step;
  };
  const Case cases[] = {
      {"does nothing", [](const uint8_t*, uint16_t* in, uint8_t*, uint16_t* out, uint16_t) {
         *in = *out = 0;
         return codecs::STEP_MORE;
       }},
      {"uses more than given", [](const uint8_t*, uint16_t* in, uint8_t*, uint16_t* out, uint16_t) {
         *in = static_cast<uint16_t>(*in + 1);
         *out = 0;
         return codecs::STEP_MORE;
       }},
      {"produces more than offered", [](const uint8_t*, uint16_t* in, uint8_t*, uint16_t* out, uint16_t) {
         *in = 0;
         *out = static_cast<uint16_t>(*out + 1);
         return codecs::STEP_MORE;
       }},
  };
  for (const Case& c : cases) {
    const codecs::StepRun run = codecs::run_steps(stream, codecs::fixed_plan(10, 600), c.step);
    EXPECT_TRUE(run.stalled) << c.name;
    EXPECT_FALSE(run.done) << c.name;
    EXPECT_EQ(run.steps, 1u) << c.name;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
constexpr bool ADDRESS_SANITIZER = __has_feature(address_sanitizer);
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

// Exact buffers end where the step's input and output end, also when an
// earlier step was given more: the sanitizer stops a step that reads or
// writes one byte past either.
TEST(StepDriver, ExactBuffersEndWhereTheStepsSpansEnd) {
  if (!ADDRESS_SANITIZER) GTEST_SKIP() << "needs the address sanitizer";
  const Bytes stream = counting(1000);
  // Each step takes its whole block and writes one byte: the second step has
  // a block of 100 bytes after one of 300, and 200 bytes of space after 900.
  const codecs::StepPlan plan = codecs::cycled_plan({300, 100}, {900, 200});
  const auto breach_on_second_step = [](bool read_past) -> codecs::StepCall {
    return [read_past, steps = 0](const uint8_t* in, uint16_t* in_count, uint8_t* out, uint16_t* out_count,
                                  uint16_t final) mutable {
      if (++steps == 2) {
        if (read_past) {
          out[0] = in[*in_count];
        } else {
          out[*out_count] = in[0];
        }
      }
      out[0] = in[0];
      *out_count = 1;
      return final ? codecs::STEP_DONE : codecs::STEP_MORE;
    };
  };
  for (bool read_past : {true, false}) {
    SCOPED_TRACE(read_past ? "read past the input" : "write past the output");
    EXPECT_DEATH(codecs::run_steps(stream, plan, breach_on_second_step(read_past)), "heap-buffer-overflow");
  }
}

TEST(StepDriver, LimitsEndADecoderThatNeverFinishes) {
  struct Case {
    const char* name;
    size_t output_limit, step_limit, calls;
  };
  // The step that passes the output limit is the last; the step limit is the
  // number of steps run.
  for (const Case& c : {Case{"output limit", 5000, SIZE_MAX, 6}, Case{"step limit", SIZE_MAX, 3, 3},
                        Case{"step limit first", 5000, 2, 2}}) {
    SCOPED_TRACE(c.name);
    const Bytes stream = counting(10);
    codecs::StepPlan plan = codecs::fixed_plan(10, 1000);
    plan.output_limit = c.output_limit;
    plan.step_limit = c.step_limit;
    size_t calls = 0;
    const codecs::StepRun run = codecs::run_steps(
        stream, plan, [&calls](const uint8_t*, uint16_t* in, uint8_t* out, uint16_t* out_count, uint16_t) {
          ++calls;
          *in = 0;
          std::fill_n(out, *out_count, uint8_t{7});
          return codecs::STEP_MORE;
        });
    EXPECT_FALSE(run.done);
    EXPECT_FALSE(run.stalled);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(run.steps, c.calls);
    EXPECT_EQ(run.produced, 1000 * c.calls);
  }
}

TEST(StepDriver, StateBlocksStartStale) {
  const auto block = codecs::stale_state_block(40, 0x5A);
  EXPECT_TRUE(std::all_of(block.get(), block.get() + 40, [](uint8_t b) { return b == 0x5A; }));
}

}  // namespace

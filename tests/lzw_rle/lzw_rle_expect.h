// Checks that a stream decodes to the expected bytes, completes, and does so
// alike under every split of input and output and whatever the state block
// held before lzw_rle_init.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "lzw_rle_split_plans.h"

namespace lzw_rle_test {

inline void expect_decodes_to(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& expected) {
  for (const uint8_t stale : std::to_array<uint8_t>({0x00, 0xFF, 0x5A})) {
    for (NamedPlan& split : split_plans()) {
      SCOPED_TRACE(testing::Message() << split.name << ", stale byte " << int(stale));
      split.plan.stale_fill = stale;
      codecs::StepRun decoded = codecs::run_lzw_rle(stream, split.plan);
      EXPECT_TRUE(decoded.done);
      EXPECT_FALSE(decoded.stalled);
      EXPECT_EQ(decoded.output, expected);
    }
  }
}

}  // namespace lzw_rle_test

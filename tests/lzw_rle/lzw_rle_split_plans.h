// The splits of input and output that the method 10 tests decode under.
#pragma once

#include <vector>

#include "codecs/host/step_driver.h"

namespace lzw_rle_test {

struct NamedPlan {
  const char* name;
  codecs::StepPlan plan;
};
// Whole blocks as the extractor reads them, one byte at a time on either or
// both sides, random splits, and small blocks and offers in turn.
std::vector<NamedPlan> split_plans();

}  // namespace lzw_rle_test

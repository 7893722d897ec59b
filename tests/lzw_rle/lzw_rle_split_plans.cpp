#include "lzw_rle_split_plans.h"

namespace lzw_rle_test {

std::vector<NamedPlan> split_plans() {
  return {
      {"the extractor's blocks and buffer", codecs::extractor_plan()},
      {"one input byte per block", codecs::fixed_plan(1, 4096)},
      {"one output byte per step", codecs::fixed_plan(65024, 1)},
      {"one byte each", codecs::fixed_plan(1, 1)},
      {"random small splits", codecs::random_plan(7, 5, 9)},
      {"random large splits", codecs::random_plan(11, 3000, 4096)},
  };
}

}  // namespace lzw_rle_test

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
      {"sizes about a word of input and 16 bytes of space",
       codecs::cycled_plan({7, 8, 9, 10, 11, 12, 13}, {14, 15, 16, 17, 18, 23, 31, 32, 33})},
  };
}

}  // namespace lzw_rle_test

// Fuzzes the method 10 decoder with arbitrary streams and arbitrary splits of
// input and output. The encoder's round trip has a fuzzer of its own
// (fuzz_encoders.cpp).
//
// Input: five header bytes, then the stream.
//   [0] bits 0-2: n, the stream is repeated 2^n times (up to 128, enough
//       codes to fill the dictionary)
//   [1] what the state block holds before lzw_rle_init in the split decode
//   [2] largest input block of the split decode: 1 + [2]^2
//   [3] largest output space of the split decode: 1 + 16 * [3]
//   [4] seed of the split sizes
// The split decode must give the bytes of the whole-block decode as far as it
// goes; no step may stall. It goes SPLIT_STEPS steps at the most, since a
// step costs about the same whatever its size: 1,024 blocks of 14 bytes on
// average ([2] at 6 or more) carry the 14 KB or so of stream that fills the
// dictionary.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "codecs/host/step_driver.h"

namespace {

using codecs::StepPlan;
using codecs::StepRun;

constexpr size_t HEADER_SIZE = 5;
constexpr size_t OUTPUT_LIMIT = 1 << 20;
constexpr size_t SPLIT_STEPS = 1024;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEADER_SIZE) return 0;
  const int repeats = 1 << (data[0] & 7);
  std::vector<uint8_t> stream;
  for (int i = 0; i < repeats; ++i) stream.insert(stream.end(), data + HEADER_SIZE, data + size);

  StepPlan whole = codecs::extractor_plan();
  unsigned max_block = 1 + data[2] * data[2];
  StepPlan split = codecs::random_plan(data[4], static_cast<uint16_t>(max_block > 65024 ? 65024 : max_block),
                                       static_cast<uint16_t>(1 + 16 * data[3]));
  split.stale_fill = data[1];
  whole.output_limit = split.output_limit = OUTPUT_LIMIT;
  split.step_limit = SPLIT_STEPS;
  StepRun one = codecs::run_lzw_rle(stream, whole);
  StepRun many = codecs::run_lzw_rle(stream, split);
  check(!one.stalled && !many.stalled);
  size_t common = one.output.size() < many.output.size() ? one.output.size() : many.output.size();
  check(std::equal(one.output.begin(), one.output.begin() + common, many.output.begin()));
  if (one.done && many.done) check(one.output.size() == many.output.size());
  return 0;
}

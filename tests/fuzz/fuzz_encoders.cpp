// Fuzzes the encoders with arbitrary data: packed by method 10 or method 11
// and expanded again, whole as the extractor reads it and in arbitrary splits
// of input and output, the data must come back as it went in.
//
// Input: five header bytes, then the data.
//   [0] bit 0: 0 = method 10, 1 = method 11;
//       bits 1-3: n, the data is repeated 2^n times (up to 128, enough codes
//       to fill method 10's dictionary; method 11 packs the first 16 KB);
//       bit 4: method 11's encoder searches deeper (Effort::BEST)
//   [1] what the state block holds before the initialiser in the split decode
//   [2] largest input block of the split decode: 1 + [2]^2
//   [3] largest output space of the split decode: 1 + 16 * [3], for method 11
//       at least the 61 bytes its steps are offered
//   [4] seed of the split sizes
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "codecs/encoders/encoders.h"
#include "codecs/host/step_driver.h"
#include "codecs/huff_window/huff_window.h"

namespace {

using codecs::StepPlan;
using codecs::StepRun;

constexpr size_t HEADER_SIZE = 5;
// Method 11 packs at most 16 KB of the data: enough for matches from every
// distance of its 8 KB window, and each run stays short.
constexpr size_t HUFF_WINDOW_LIMIT = 1 << 14;

void expect_data(const StepRun& run, const std::vector<uint8_t>& data) {
  if (!run.done || run.output != data) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEADER_SIZE) return 0;
  const bool huff_window = data[0] & 1;
  const int repeats = 1 << ((data[0] >> 1) & 7);
  std::vector<uint8_t> body;
  for (int i = 0; i < repeats; ++i) body.insert(body.end(), data + HEADER_SIZE, data + size);

  const StepPlan whole = codecs::extractor_plan();
  const unsigned max_block = 1 + data[2] * data[2];
  StepPlan split = codecs::random_plan(data[4], static_cast<uint16_t>(std::min(max_block, 65024u)),
                                       static_cast<uint16_t>(1 + 16 * data[3]));
  split.stale_fill = data[1];

  if (!huff_window) {
    const std::vector<uint8_t> stream = codecs::lzw_rle_encode(body.data(), body.size());
    expect_data(codecs::run_lzw_rle(stream, whole), body);
    expect_data(codecs::run_lzw_rle(stream, split), body);
    return 0;
  }

  if (body.size() > HUFF_WINDOW_LIMIT) body.resize(HUFF_WINDOW_LIMIT);
  split.offer = [offer = split.offer] { return std::max(offer(), codecs::HUFF_MIN_STEP_SPACE); };
  const codecs::Effort effort = data[0] & 0x10 ? codecs::Effort::BEST : codecs::Effort::NORMAL;
  const std::vector<uint8_t> stream = codecs::huff_window_encode(body.data(), body.size(), effort);
  expect_data(codecs::run_huff_window(stream, whole), body);
  expect_data(codecs::run_huff_window(stream, split), body);
  return 0;
}

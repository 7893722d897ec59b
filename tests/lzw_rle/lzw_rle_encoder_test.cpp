// The choices of the method 10 encoder, shown on small inputs whose codes
// are written out by hand.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "codecs/encoders/encoders.h"
#include "codecs/encoders/lzw_rle_encoder_runs.h"
#include "codecs/host/step_driver.h"
#include "lzw_rle_code_writer.h"
#include "lzw_rle_expect.h"
#include "test_files.h"

namespace lzw_rle_test {
namespace {

using Bytes = std::vector<uint8_t>;

using test_support::bytes_of;

// The codes a b ab ba abb a abba b leave "babbabaa". Its longest code is
// "ba" (entry 2), after which the dictionary holds no more than "b" of
// "bbabaa"; the single "b" is followed by "abbab" (entry 7), which reaches 3
// bytes further, so the encoder takes the shorter code: b, abbab, aa.
TEST(LzwRleEncoder, ShorterCodeWhenTheNextOneReachesFurther) {
  const Bytes data = bytes_of("ababbaabbaabbabbabbabaa");
  CodeWriter expected;
  expected.literals(bytes_of("ab"));
  for (const uint16_t index : std::to_array<uint16_t>({1, 2, 3})) expected.reference(index);
  expected.literal('a');
  expected.reference(5);
  expected.literals(bytes_of("bb"));
  expected.reference(7);
  expected.reference(6);
  expected.end();
  const Bytes stream = codecs::lzw_rle_encode(data.data(), data.size());
  EXPECT_EQ(stream, expected.bytes());
  expect_decodes_to(stream, data);
}

// Runs of 0x90 longer than the layer makes at once, a long run of another
// byte, a repeated block and two bytes in turn, over which the dictionary's
// strings grow hundreds of bytes long, in all more than the layer keeps
// behind the parse.
Bytes long_runs_and_repeats() {
  std::mt19937 random(11);
  Bytes block(3000);
  for (uint8_t& b : block) b = static_cast<uint8_t>(random());
  Bytes data;
  data.reserve(10000 + 70000 + 400 * block.size() + 600000 + 9000);
  data.resize(10000, 0x90);
  data.resize(data.size() + 70000, 'a');
  for (int copy = 0; copy < 400; ++copy) data.insert(data.end(), block.begin(), block.end());
  for (int copy = 0; copy < 300000; ++copy) data.insert(data.end(), {'a', 'b'});
  data.resize(data.size() + 9000, 0x90);
  return data;
}

TEST(LzwRleEncoder, RunLayerTakenInStepsIsTheWholeLayer) {
  const Bytes data = long_runs_and_repeats();
  codecs::RunLayer whole(data.data(), data.size());
  const std::span<const uint8_t> all = whole.from(0, SIZE_MAX);
  ASSERT_GE(all.size(), 20000u);
  for (size_t at = 0; at < 20000; at += 2) ASSERT_EQ(all[at] << 8 | all[at + 1], 0x9000) << at;

  std::mt19937 random(5);
  codecs::RunLayer layer(data.data(), data.size());
  Bytes stepped;
  for (;;) {
    const size_t wanted = std::uniform_int_distribution<size_t>(1, 20000)(random);
    const std::span<const uint8_t> ahead = layer.from(stepped.size(), wanted);
    if (ahead.empty()) break;
    ASSERT_GE(ahead.size(), std::min(wanted, all.size() - stepped.size()));
    const size_t step = std::uniform_int_distribution<size_t>(1, ahead.size())(random);
    stepped.insert(stepped.end(), ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(step));
  }
  EXPECT_EQ(stepped, Bytes(all.begin(), all.end()));
}

TEST(LzwRleEncoder, LongStringsAcrossTheLayerPiecesDecode) {
  const Bytes data = long_runs_and_repeats();
  const Bytes stream = codecs::lzw_rle_encode(data.data(), data.size());
  // One split: the others are shown on small inputs, and this one is long.
  const codecs::StepRun decoded = codecs::run_lzw_rle(stream, codecs::extractor_plan());
  EXPECT_TRUE(decoded.done);
  EXPECT_EQ(decoded.output, data);
}

}  // namespace
}  // namespace lzw_rle_test

// The encoder's streams decode to the original bytes under every split, and a
// varied input takes every path of the decoder that matters.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "codecs/encoders/encoders.h"
#include "codecs/lzw_rle/state.h"
#include "lzw_rle_expect.h"

namespace lzw_rle_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes words(std::mt19937& random, size_t size) {
  static const char* const vocabulary[] = {"the ",   "archive ", "entry ", "of ",    "data\r\n", "file ",
                                           "expand ", "disk ",   "and ",   "copy\t", "DOS ",     "a "};
  Bytes out;
  while (out.size() < size) {
    std::string word = vocabulary[random() % std::size(vocabulary)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

Bytes noise(std::mt19937& random, size_t size) {
  Bytes out(size);
  for (uint8_t& byte : out) byte = static_cast<uint8_t>(random());
  return out;
}

// Runs of every length around the escape's limits, 0x90 among the bytes.
Bytes runs(std::mt19937& random, size_t size) {
  Bytes out;
  while (out.size() < size) {
    uint8_t byte = random() % 4 == 0 ? 0x90 : static_cast<uint8_t>(random() % 8);
    out.insert(out.end(), 1 + random() % 600, byte);
  }
  out.resize(size);
  return out;
}

// Text in which a word is often followed by a run of its last byte, so that
// runs follow strings of every length the dictionary has learnt.
Bytes words_then_runs(std::mt19937& random, size_t size) {
  Bytes out = words(random, size);
  for (size_t at = 0; at < out.size(); at += 8 + random() % 200) {
    const size_t run = 4 + random() % 40;
    for (size_t i = 1; i <= run && at + i < out.size(); ++i) out[at + i] = out[at];
  }
  return out;
}

// Text, noise and runs in turn: enough codes to fill the dictionary and to
// move between the layouts several times.
Bytes mixed(size_t size) {
  std::mt19937 random(1234);
  Bytes out;
  for (int part = 0; out.size() < size; ++part) {
    Bytes piece = part % 3 == 0 ? words(random, 20000) : part % 3 == 1 ? noise(random, 6000) : runs(random, 8000);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  out.resize(size);
  return out;
}

TEST(LzwRleRoundTrip, VariedInputsUnderEverySplit) {
  std::mt19937 random(99);
  Bytes every_byte(256);
  for (int i = 0; i < 256; ++i) every_byte[i] = static_cast<uint8_t>(i);
  struct Case {
    const char* what;
    Bytes data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"one escape byte", {0x90}},
      {"every byte value", every_byte},
      {"long run", Bytes(1000, 'z')},
      {"long run of the escape byte", Bytes(700, 0x90)},
      {"text", words(random, 30000)},
      {"noise", noise(random, 30000)},
      {"runs", runs(random, 30000)},
      {"runs after text", words_then_runs(random, 60000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes_to(codecs::lzw_rle_encode(c.data.data(), c.data.size()), c.data);
  }
}

TEST(LzwRleRoundTrip, CompressesTextAndBarelyGrowsNoise) {
  std::mt19937 random(5);
  Bytes text = words(random, 200000);
  Bytes random_bytes = noise(random, 200000);
  EXPECT_LT(codecs::lzw_rle_encode(text.data(), text.size()).size(), text.size() / 3);
  EXPECT_LT(codecs::lzw_rle_encode(random_bytes.data(), random_bytes.size()).size(), random_bytes.size() * 115 / 100);
}

struct PathsSeen {
  std::set<uint16_t> resume_points;
  bool offset_layout = false;
  bool selector_after_offset = false;
  bool dictionary_full = false;
  bool scan_moved = false;
  bool escape_between_strings = false;
  bool run_cut = false;
  std::set<uint16_t> code_bits_held;  // bits of a code cut by the end of a step's input

  void observe(const codecs::LzwRleState& s) {
    resume_points.insert(s.resume_point);
    if (s.resume_point == codecs::LZW_IN_CODE) code_bits_held.insert(s.bits_held);
    if (s.selector_mode == 0) offset_layout = true;
    if (s.selector_mode == 1 && offset_layout) selector_after_offset = true;
    if (s.last_index == codecs::LZW_LAST_INDEX) dictionary_full = true;
    if (dictionary_full && s.scan_pos != 1) scan_moved = true;
    if (s.escape_pending && s.stack_depth == 0 && s.resume_point != codecs::LZW_IN_RUN) escape_between_strings = true;
    if (s.resume_point == codecs::LZW_IN_RUN) run_cut = true;
  }
};

TEST(LzwRleRoundTrip, MixedInputTakesEveryPath) {
  const Bytes data = mixed(400000);
  const Bytes stream = codecs::lzw_rle_encode(data.data(), data.size());
  PathsSeen seen;
  codecs::StepRun decoded = codecs::run_lzw_rle(stream, codecs::random_plan(3, 2, 6), [&](const codecs::LzwRleState& s) { seen.observe(s); });
  ASSERT_TRUE(decoded.done);
  EXPECT_EQ(decoded.output, data);
  EXPECT_EQ(seen.resume_points, (std::set<uint16_t>{codecs::LZW_IN_CODE, codecs::LZW_IN_STRING, codecs::LZW_IN_RUN}));
  EXPECT_EQ(seen.code_bits_held, (std::set<uint16_t>{0, 8, 16}));
  EXPECT_TRUE(seen.offset_layout);
  EXPECT_TRUE(seen.selector_after_offset);
  EXPECT_TRUE(seen.dictionary_full);
  EXPECT_TRUE(seen.scan_moved);
  EXPECT_TRUE(seen.escape_between_strings);
  EXPECT_TRUE(seen.run_cut);

  for (NamedPlan& split : split_plans()) {
    SCOPED_TRACE(split.name);
    EXPECT_EQ(codecs::run_lzw_rle(stream, split.plan).output, data);
  }
}

}  // namespace
}  // namespace lzw_rle_test

// The encoder: every input comes back, under any split of the stream.
#include <gtest/gtest.h>

#include <iostream>

#include "codecs/encoders/encoders.h"
#include "codecs/encoders/huff_window_encoder_matches.h"
#include "huff_window_decode_driver.h"
#include "huff_window_sample_data.h"

namespace {

using namespace huff_window_test;
using Bytes = std::vector<uint8_t>;

struct Input {
  std::string name;
  Bytes bytes;
};

std::vector<Input> varied_inputs() {
  std::vector<Input> inputs = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"one space", {0x20}},
      {"one distinct byte", Bytes(5000, 0x00)},
      {"spaces", Bytes(300, 0x20)},
      {"all byte values", made_up(256 * 3, 256, 1, 1)},
      {"random", made_up(40000, 256, 1, 2)},
      {"few values in runs", made_up(100000, 4, 30, 3)},
      {"small alphabet", made_up(20000, 16, 2, 4)},
  };
  Bytes far_repeat = made_up(8100, 256, 1, 5);  // repeats at distances near 8,192
  for (int i = 0; i < 3; ++i) far_repeat.insert(far_repeat.end(), far_repeat.begin(), far_repeat.begin() + 8100);
  inputs.push_back({"repeats 8100 back", far_repeat});
  // The encoder works in segments of 256 KB: matches that cross from one into the next.
  Bytes across_segments = made_up(5000, 256, 1, 6);
  while (across_segments.size() < 600000) across_segments.insert(across_segments.end(), across_segments.begin(), across_segments.begin() + 5000);
  inputs.push_back({"repeats across segments", across_segments});
  std::vector<std::string> missing;
  for (NamedFile& file : machine_files(&missing)) inputs.push_back({file.name, std::move(file.bytes)});
  for (const std::string& path : missing) std::cout << "note: no " << path << " on this machine, left out of the inputs\n";
  return inputs;
}

TEST(HuffWindowRoundTrip, EveryInputComesBack) {
  for (const Input& input : varied_inputs()) {
    Bytes stream = codecs::huff_window_encode(input.bytes.data(), input.bytes.size());
    DecodeRun run = decode_whole(stream);
    EXPECT_TRUE(run.done) << input.name;
    EXPECT_EQ(run.consumed, stream.size()) << input.name;  // the end symbol lies in the last byte
    EXPECT_TRUE(run.output == input.bytes) << input.name;
  }
}

// The encoder keeps a file's matches between its passes only up to a limit;
// past it they are found again in every pass.
TEST(HuffWindowRoundTrip, AFileWithMoreMatchesThanAreKeptComesBack) {
  // Two byte values: the nearest match of every length up to about 13.
  const Bytes data = made_up(6 * 256 * 1024, 2, 1, 7);
  codecs::huff_window_encoder::MatchFinder finder;
  codecs::huff_window_encoder::MatchTable table;
  finder.start(data.data(), data.size(), 48);  // the normal effort's search depth
  size_t match_bytes = 0;
  for (size_t from = 0; from < data.size(); from += 256 * 1024) {
    finder.find(from, from + 256 * 1024, table);
    match_bytes += table.counts.size() + table.matches.size() * sizeof(codecs::huff_window_encoder::Match);
  }
  ASSERT_GT(match_bytes, codecs::HUFF_WINDOW_KEPT_MATCHES);
  const Bytes stream = codecs::huff_window_encode(data.data(), data.size());
  const DecodeRun run = decode_whole(stream);
  EXPECT_TRUE(run.done && run.output == data);
}

TEST(HuffWindowRoundTrip, BestEffortComesBack) {
  for (const Input& input : varied_inputs()) {
    Bytes best = codecs::huff_window_encode(input.bytes.data(), input.bytes.size(), codecs::Effort::BEST);
    DecodeRun run = decode_whole(best);
    EXPECT_TRUE(run.done && run.output == input.bytes) << input.name;
  }
}

// A program of several segments, which the normal effort parses only once.
TEST(HuffWindowRoundTrip, BestEffortPacksAProgramSmaller) {
  const Bytes program = read_file("/usr/bin/tar");
  if (program.empty()) GTEST_SKIP() << "no /usr/bin/tar on this machine";
  const Bytes best = codecs::huff_window_encode(program.data(), program.size(), codecs::Effort::BEST);
  EXPECT_LT(best.size(), codecs::huff_window_encode(program.data(), program.size()).size());
}

TEST(HuffWindowRoundTrip, AnySplitGivesTheSameOutput) {
  struct Split {
    std::vector<size_t> blocks;
    std::vector<uint16_t> offers;
  };
  const std::vector<Split> splits = {
      {{1}, {61}},
      {{1, 0}, {61, 62, 4096, 100}},
      {{0, 3, 1, 0, 7}, {501, 3000}},
      {{509}, {61}},
      {{65024}, {61, 4096}},
  };
  std::vector<Input> inputs = varied_inputs();
  inputs.resize(inputs.size() > 12 ? 12 : inputs.size());  // the made-up inputs and a text
  for (const Input& input : inputs) {
    Bytes stream = codecs::huff_window_encode(input.bytes.data(), input.bytes.size());
    for (const Split& split : splits) {
      DecodeRun run = decode_in_steps(stream, split.blocks, split.offers);
      EXPECT_TRUE(run.done && !run.stalled) << input.name;
      EXPECT_TRUE(run.output == input.bytes)
          << input.name << " blocks " << split.blocks[0] << " offer " << split.offers[0];
    }
  }
}

TEST(HuffWindowRoundTrip, CompressesText) {
  Bytes text = read_file("/usr/share/common-licenses/GPL-3");
  if (text.empty()) GTEST_SKIP() << "no licence text on this machine";
  Bytes stream = codecs::huff_window_encode(text.data(), text.size());
  // Well under half: a parse or match finder that misses repeats lands far above.
  EXPECT_LT(stream.size() * 100, text.size() * 40);
}

TEST(HuffWindowRoundTrip, SmallestFieldWidthThatFits) {
  // Empty input: the end symbol and one filler leaf, fields N + 256 = 258 need 9 bits.
  Bytes empty = codecs::huff_window_encode(nullptr, 0);
  ASSERT_GE(empty.size(), 3u);
  EXPECT_EQ(empty[0] | (empty[1] << 8), 2);
  EXPECT_EQ(empty[2], 9);
  // Literals 0 to 9 and the end symbol: 20 words, the largest field 20 + 256 needs 9 bits.
  Bytes digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Bytes stream = codecs::huff_window_encode(digits.data(), digits.size());
  EXPECT_EQ(stream[0] | (stream[1] << 8), 20);
  EXPECT_EQ(stream[2], 9);
}

}  // namespace

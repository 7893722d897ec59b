// Stops and resumes while symbols are decoded, the window, and the position.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "codecs/encoders/encoders.h"
#include "huff_window_crafted_stream.h"
#include "huff_window_decode_driver.h"
#include "huff_window_sample_data.h"
#include "huff_window_step_once.h"

namespace {

using namespace huff_window_test;
using Bytes = std::vector<uint8_t>;

Bytes counting(size_t size, uint8_t first = 0) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

std::vector<Piece> operator+(std::vector<Piece> a, const std::vector<Piece>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HuffWindowStop, FirstMatchesCarryNoExtraBitsAndReachIntoTheSpaces) {
  // After 0 to 3 bytes D = u + 1 reaches up to 64; after 4 bytes one extra bit follows.
  Crafted c = craft({match(5, 64), literal('q'), match(3, 2), literal('r'), match(4, 128), match(3, 1)});
  EXPECT_EQ(c.data, Bytes({' ', ' ', ' ', ' ', ' ', 'q', ' ', 'q', ' ', 'r', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
  EXPECT_EQ(decode_whole(c.stream).output, c.data);
}

TEST(HuffWindowStop, LengthSixtyAtDistanceOneRepeatsTheLastByte) {
  Crafted c = craft({literal('z'), match(60, 1), literal('y'), match(60, 1)});
  Bytes expected(61, 'z');
  expected.insert(expected.end(), 61, 'y');
  EXPECT_EQ(c.data, expected);
  EXPECT_EQ(decode_whole(c.stream).output, expected);
}

TEST(HuffWindowStop, LiteralFillingTheOfferStopsAtPoint5) {
  Crafted c = craft(literals(counting(70)));
  auto state = fresh_state();
  StepResult first = step_once(state.get(), c.stream, 1, 61);
  EXPECT_EQ(first.result, codecs::STEP_MORE);
  EXPECT_EQ(first.output, counting(61));
  EXPECT_EQ(state->resume_point, codecs::HUFF_AFTER_LITERAL);
  EXPECT_EQ(state->position, 60 + 61);
  Bytes rest(c.stream.begin() + first.consumed, c.stream.end());
  StepResult second = step_once(state.get(), rest, 1, 61);
  EXPECT_EQ(second.result, codecs::STEP_DONE);
  EXPECT_EQ(second.output, counting(9, 61));
}

TEST(HuffWindowStop, MatchIsTakenOnlyWithMoreSpaceThanItsLength) {
  struct Case {
    size_t literals_before;  // the match of length 3 follows them in a step offered 61 bytes
    bool copied;
  };
  for (Case c : {Case{58, false}, Case{57, true}}) {
    Crafted crafted = craft(literals(counting(c.literals_before)) + std::vector<Piece>{match(3, 7), literal('!')});
    auto state = fresh_state();
    StepResult first = step_once(state.get(), crafted.stream, 1, 61);
    EXPECT_EQ(first.result, codecs::STEP_MORE);
    if (c.copied) {
      EXPECT_EQ(first.output.size(), 61u);  // the match and then '!' filled the offer
    } else {
      EXPECT_EQ(first.output.size(), c.literals_before);
      EXPECT_EQ(state->resume_point, codecs::HUFF_AT_MATCH_SPACE);
      EXPECT_EQ(state->kept_first.length, 3);
      EXPECT_GE(state->bit_count, 8);  // the distance is still unread
    }
    Bytes rest(crafted.stream.begin() + first.consumed, crafted.stream.end());
    StepResult second = step_once(state.get(), rest, 1, 61);
    Bytes all = first.output;
    all.insert(all.end(), second.output.begin(), second.output.end());
    EXPECT_EQ(second.result, codecs::STEP_DONE);
    EXPECT_EQ(all, crafted.data);
  }
}

TEST(HuffWindowStop, MatchReachingBeforeTheStepTakesTheWindowThenTheStepsOutput) {
  // Step one ends after 61 literals; step two writes 3 and then copies 10 from 5 back:
  // two bytes from the window, eight from its own output.
  Crafted c = craft(literals(counting(64)) + std::vector<Piece>{match(10, 5)});
  DecodeRun run = decode_in_steps(c.stream, {c.stream.size()}, {61, 4096});
  EXPECT_TRUE(run.done);
  EXPECT_EQ(run.output, c.data);
  EXPECT_EQ(Bytes(c.data.begin() + 64, c.data.end()), Bytes({59, 60, 61, 62, 63, 59, 60, 61, 62, 63}));
}

TEST(HuffWindowStop, EndSymbolFinishesWithInputLeft) {
  Crafted c = craft(literals(counting(5)));
  Bytes input = c.stream;
  input.insert(input.end(), 20, 0xA5);
  auto state = fresh_state();
  StepResult step = step_once(state.get(), input, 0);
  EXPECT_EQ(step.result, codecs::STEP_DONE);
  EXPECT_EQ(step.output, c.data);
  EXPECT_GE(step.consumed, c.stream.size());      // every byte loaded counts
  EXPECT_LE(step.consumed, c.stream.size() + 1);  // a walk loads at most two bytes ahead
}

TEST(HuffWindowStop, InputEndingInsideAWalkContinuesFromTheNodeReached) {
  // A walk over a deep tree: many distinct literals give codes of 8 bits or more.
  Crafted c = craft(literals(counting(300)));
  for (size_t cut = c.stream.size() - 40; cut < c.stream.size(); ++cut) {
    auto state = fresh_state();
    StepResult first = step_once(state.get(), Bytes(c.stream.begin(), c.stream.begin() + cut), 0);
    EXPECT_EQ(first.consumed, cut);
    if (state->resume_point == codecs::HUFF_IN_WALK) {
      EXPECT_EQ(state->bit_count, 0);
    }
    StepResult second = step_once(state.get(), Bytes(c.stream.begin() + cut, c.stream.end()), 1);
    Bytes all = first.output;
    all.insert(all.end(), second.output.begin(), second.output.end());
    EXPECT_EQ(all, c.data) << cut;
  }
}

TEST(HuffWindowStop, InputEndingInsideAMatchStopsAtPoints7And8) {
  // Cutting the stream at every byte with final 0 passes through each stop inside
  // a match; each is resumed by the rest of the stream.
  Crafted c = craft(literals(counting(100)) + std::vector<Piece>{match(3, 40), match(60, 77), match(5, 1)} +
                    literals(counting(5)));
  bool seen[9] = {};
  for (size_t cut = 0; cut <= c.stream.size(); ++cut) {
    auto state = fresh_state();
    StepResult first = step_once(state.get(), Bytes(c.stream.begin(), c.stream.begin() + cut), 0);
    Bytes all = first.output;
    // The whole stream reaches the end symbol in the first step, after which
    // no step is called.
    if (first.result != codecs::STEP_DONE) {
      seen[state->resume_point] = true;
      StepResult second = step_once(state.get(), Bytes(c.stream.begin() + cut, c.stream.end()), 1);
      all.insert(all.end(), second.output.begin(), second.output.end());
    }
    EXPECT_EQ(all, c.data) << cut;
  }
  EXPECT_TRUE(seen[codecs::HUFF_AT_MATCH_PEEK] || seen[codecs::HUFF_AT_MATCH_EXTRA]);
  EXPECT_TRUE(seen[codecs::HUFF_IN_WALK]);
}

TEST(HuffWindowStop, FinalInputPadsAMatchThatEndsTheStream) {
  // The last match's distance ends the stream's bits: its 8-bit look-ahead runs past them.
  for (const uint16_t distance : std::to_array<uint16_t>({1, 3, 64})) {
    Crafted c = craft({literal('a'), literal('b'), match(3, distance)});
    DecodeRun run = decode_in_steps(c.stream, {1}, {61});
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.output, c.data) << distance;
  }
}

TEST(HuffWindowStop, DamagedDataCannotFeedMatchesFromPaddingWithoutEnd) {
  // A tree whose all-zero path is a length symbol (length 60 after "1", and
  // six 0 bits give 257): 68 matches of 60 at distance 1, then six zero bits
  // and no end symbol. From 4,036 bytes on, each match's look-ahead and extra
  // bits take exactly the padding bits that the next match consumes, so
  // without a bound the padding would feed matches for ever.
  const Bytes stream = {
      0x0C, 0x00, 0x09, 0x0D, 0xA1, 0x00, 0x78, 0x22, 0xC0, 0x09, 0x01, 0x86, 0x06, 0x9A, 0x20, 0x30, 0x1A, 0x21, 0x08,
      0x02, 0x81, 0x40, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x40, 0x80, 0x00, 0x01, 0x02, 0x04,
      0x08, 0x10, 0x20, 0x40, 0x80, 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x00, 0x01, 0x04, 0x10, 0x40, 0x00,
      0x01, 0x04, 0x10, 0x40, 0x00, 0x01, 0x04, 0x10, 0x40, 0x00, 0x01, 0x04, 0x10, 0x40, 0x00, 0x01, 0x04, 0x10, 0x40,
      0x00, 0x01, 0x04, 0x10, 0x40, 0x00, 0x01, 0x04, 0x10, 0x40, 0x00, 0x01, 0x04, 0x10, 0x40, 0x00, 0x01, 0x00};
  for (const auto& [blocks, offers] :
       {std::pair<std::vector<size_t>, std::vector<uint16_t>>{{65024}, {4096}}, {{1, 0}, {61}}, {{7}, {61, 500}}}) {
    DecodeRun run = decode_in_steps(stream, blocks, offers, 1 << 20);
    EXPECT_TRUE(run.done);
    // The 68 matches, and at most one more fed by padding.
    EXPECT_GE(run.output.size(), 68u * 60);
    EXPECT_LE(run.output.size(), 69u * 60);
  }
}

TEST(HuffWindowStop, PositionStaysAt65535) {
  for (auto [size, position] : {std::pair<size_t, uint16_t>{65474, 65534}, {65475, 65535}, {70000, 65535}}) {
    Bytes data = made_up(size, 3, 4, 7);
    DecodeRun run = decode_whole(codecs::huff_window_encode(data.data(), data.size()));
    EXPECT_EQ(run.output, data);
    EXPECT_EQ(run.last_position, position) << size;
  }
}

TEST(HuffWindowStop, WindowHoldsTheHistoryBeforeTheNextStep) {
  Bytes data = made_up(30000, 200, 2, 11);
  Bytes stream = codecs::huff_window_encode(data.data(), data.size());
  for (const uint16_t offer : std::to_array<uint16_t>({100, 10000})) {
    auto state = fresh_state();
    StepResult step = step_once(state.get(), stream, 1, offer);
    ASSERT_EQ(step.result, codecs::STEP_MORE);
    ASSERT_EQ(Bytes(data.begin(), data.begin() + step.output.size()), step.output);
    Bytes history(8192, 0x20);
    history.insert(history.end(), step.output.begin(), step.output.end());
    EXPECT_TRUE(std::equal(history.end() - 8192, history.end(), state->window)) << offer;
  }
}

}  // namespace

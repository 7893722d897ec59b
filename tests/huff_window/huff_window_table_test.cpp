// Reading the code table: the count, the width, the fields, and what ends an entry.
#include <gtest/gtest.h>

#include "bit_stream.h"
#include "huff_window_decode_driver.h"
#include "huff_window_step_once.h"

namespace {

using namespace huff_window_test;
using test_support::BitStream;
using Bytes = std::vector<uint8_t>;

const Bytes NINE_BYTES = {0x04, 0x00, 0x09, 0x05, 0x09, 0x16, 0x01, 0x20, 0x0C};
const Bytes FOUR_A = {0x41, 0x41, 0x41, 0x41};

// The same tree as NINE_BYTES with 10-bit fields: the table ends on a byte boundary.
BitStream byte_aligned_table() {
  BitStream stream;
  stream.number(4, 16).number(10, 8);
  for (uint32_t field : {261, 260, 69, 0}) stream.number(field, 10);
  return stream;
}

TEST(HuffWindowTable, NineByteExampleExpandsToFourA) {
  for (const std::vector<size_t>& blocks : std::vector<std::vector<size_t>>{{9}, {1}, {1, 0}, {2, 0, 3}, {8, 1}}) {
    DecodeRun run = decode_in_steps(NINE_BYTES, blocks, {61});
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.output, FOUR_A) << "first block " << blocks[0];
    EXPECT_EQ(run.consumed, NINE_BYTES.size());
  }
}

TEST(HuffWindowTable, CountAbove629EndsTheEntryAfterTwoBytes) {
  auto state = fresh_state();
  StepResult step = step_once(state.get(), {0x76, 0x02, 0x0A, 0x00, 0x00, 0x00}, 0);  // 630
  EXPECT_EQ(step.result, codecs::STEP_DONE);
  EXPECT_EQ(step.consumed, 2);
  EXPECT_TRUE(step.output.empty());

  state = fresh_state();
  step = step_once(state.get(), {0x75, 0x02, 0x0A}, 0);  // 629 goes on to the fields
  EXPECT_EQ(step.result, codecs::STEP_MORE);
  EXPECT_EQ(step.consumed, 3);
  EXPECT_EQ(state->table_words, 629);
  EXPECT_EQ(state->resume_point, codecs::HUFF_AT_FIELDS);
}

TEST(HuffWindowTable, DamagedTablesEndTheEntryWithNothingProduced) {
  struct Case {
    const char* what;
    uint32_t words;
    uint32_t width;
    std::vector<uint32_t> fields;
  };
  const std::vector<Case> cases = {
      {"no word", 0, 9, {}},
      {"one word", 1, 9, {300}},
      {"width 0", 4, 0, {}},
      {"width 17", 4, 17, {}},
      {"index past the table", 4, 9, {261, 260, 69, 3}},
      {"leaf above 314", 4, 9, {261, 4 + 315, 69, 0}},
  };
  for (const Case& c : cases) {
    BitStream stream;
    stream.number(c.words, 16).number(c.width, 8);
    for (uint32_t field : c.fields) stream.number(field, 9);
    stream.number(0, 32);  // symbol bits that must not be decoded
    auto state = fresh_state();
    StepResult step = step_once(state.get(), stream.bytes(), 0);
    EXPECT_EQ(step.result, codecs::STEP_DONE) << c.what;
    EXPECT_TRUE(step.output.empty()) << c.what;
    EXPECT_LE(step.consumed, stream.bytes().size()) << c.what;
  }
}

TEST(HuffWindowTable, InputEndingInsideTheTableStopsOrEnds) {
  // Cut after k bytes: the resume point reached, and every byte held over counts as consumed.
  const uint8_t expected_points[] = {0, 1, 2, 3, 3, 3, 3, 3};
  for (size_t cut = 0; cut < 8; ++cut) {
    Bytes head(NINE_BYTES.begin(), NINE_BYTES.begin() + cut);
    auto state = fresh_state();
    StepResult step = step_once(state.get(), head, 0);
    EXPECT_EQ(step.result, codecs::STEP_MORE) << cut;
    EXPECT_EQ(step.consumed, cut);
    EXPECT_EQ(state->resume_point, expected_points[cut]) << cut;

    state = fresh_state();
    step = step_once(state.get(), head, 1);
    EXPECT_EQ(step.result, codecs::STEP_DONE) << cut;
    EXPECT_EQ(step.consumed, cut);
    EXPECT_TRUE(step.output.empty());
  }
}

TEST(HuffWindowTable, FieldsResumeFromHeldBytes) {
  // 16-bit fields cut one byte into the second field: one field stored, one byte held.
  BitStream stream;
  stream.number(4, 16).number(16, 8);
  for (uint32_t field : {261, 260, 69, 0}) stream.number(field, 16);
  stream.code("0" "10" "000" "11");
  const Bytes& bytes = stream.bytes();
  auto state = fresh_state();
  StepResult first = step_once(state.get(), Bytes(bytes.begin(), bytes.begin() + 6), 0);
  EXPECT_EQ(first.result, codecs::STEP_MORE);
  EXPECT_EQ(first.consumed, 6);
  EXPECT_EQ(state->kept_second.fields_left, 3);
  EXPECT_EQ(state->kept_first.fields.kept_bytes, 1);
  EXPECT_EQ(state->kept_first.fields.width, 16);
  EXPECT_EQ(state->bit_buffer & 0xFF, 260 & 0xFF);    // the held byte
  StepResult rest = step_once(state.get(), Bytes(bytes.begin() + 6, bytes.end()), 1);
  EXPECT_EQ(rest.result, codecs::STEP_DONE);
  EXPECT_EQ(rest.output, FOUR_A);
}

TEST(HuffWindowTable, TableEndingAtABlockEndStopsAtTheRoot) {
  BitStream table = byte_aligned_table();
  ASSERT_EQ(table.bit_count(), 64u);
  auto state = fresh_state();
  StepResult first = step_once(state.get(), table.bytes(), 0);
  EXPECT_EQ(first.result, codecs::STEP_MORE);
  EXPECT_EQ(first.consumed, 8);
  EXPECT_TRUE(first.output.empty());
  EXPECT_EQ(state->resume_point, codecs::HUFF_IN_WALK);
  EXPECT_EQ(state->kept_first.node, 2);  // the root
  EXPECT_EQ(state->bit_count, 0);

  BitStream symbols;
  symbols.code("0" "10" "000" "11");
  StepResult second = step_once(state.get(), symbols.bytes(), 1);
  EXPECT_EQ(second.result, codecs::STEP_DONE);
  EXPECT_EQ(second.output, FOUR_A);
}

TEST(HuffWindowTable, FinishedTableFillsTheWindowWithSpaces) {
  auto state = fresh_state();
  for (uint8_t& byte : state->window) byte = 0xEE;
  BitStream table = byte_aligned_table();
  step_once(state.get(), table.bytes(), 0);
  // A first match of distance 1 copies from the history: spaces.
  BitStream symbols;
  symbols.code("10" "000" "11");
  StepResult step = step_once(state.get(), symbols.bytes(), 1);
  EXPECT_EQ(step.output, Bytes(3, 0x20));
}

}  // namespace

// Hand-written streams: the end code, the first codes and unassigned
// references, the run-length stage, damaged chains and the first replacement.
#include <gtest/gtest.h>

#include <memory>

#include "codecs/lzw_rle/lzw_rle.h"
#include "codecs/lzw_rle/state.h"
#include "lzw_rle_code_writer.h"
#include "lzw_rle_expect.h"

namespace lzw_rle_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes literal_stream(const Bytes& bytes) {
  CodeWriter writer;
  writer.literals(bytes);
  writer.end();
  return writer.bytes();
}

TEST(LzwRleDecoder, EndCodeAloneCompletesAtOnce) {
  std::vector<uint8_t> stream = {0x01, 0xAB, 0xCD};  // bytes after the end code are never read
  auto state = std::make_unique<codecs::LzwRleState>();
  codecs::lzw_rle_init(state.get());
  uint8_t output[8];
  uint16_t consumed = 3, produced = sizeof output;
  EXPECT_EQ(codecs::lzw_rle_step(stream.data(), &consumed, output, &produced, state.get(), 0), codecs::STEP_DONE);
  EXPECT_EQ(consumed, 3);
  EXPECT_EQ(produced, 0);
  expect_decodes_to({0x01}, {});
}

TEST(LzwRleDecoder, FirstCodeCreatesNoEntry) {
  // Entry 1 joins the first code with the first byte of the second.
  CodeWriter writer;
  writer.bits(0 | 'A' << 1, 9);  // width 1 before any update
  writer.bits(0 | 'B' << 1, 9);
  writer.bits(1 | 1 << 1, 2);    // reference 1, still width 1
  writer.bits(1 | 0 << 1, 3);    // end code at width 2 (index 2 assigned)
  expect_decodes_to(writer.bytes(), {'A', 'B', 'A', 'B'});
}

TEST(LzwRleDecoder, ReferenceToUnassignedIndexYieldsFF) {
  CodeWriter writer;
  writer.literals({'A', 'B', 'C'});  // entries 1 and 2: "AB", "BC"
  writer.reference(3);               // last_index + 1
  writer.reference(3);               // now entry 3: "C" + 0xFF
  writer.end();
  expect_decodes_to(writer.bytes(), {'A', 'B', 'C', 0xFF, 'C', 0xFF});
}

TEST(LzwRleDecoder, RunLengthStage) {
  struct Case {
    const char* what;
    Bytes dictionary_bytes;
    Bytes written;
  };
  const Case cases[] = {
      {"escaped 0x90 is not what a run repeats", {0x41, 0x90, 0x00, 0x90, 0x03}, {0x41, 0x90, 0x41, 0x41}},
      {"count 1 writes nothing", {0x41, 0x90, 0x01, 0x42}, {0x41, 0x42}},
      {"count N writes N-1 copies", {0x41, 0x90, 0x05}, {0x41, 0x41, 0x41, 0x41, 0x41}},
      {"longest run", {0x37, 0x90, 0xFF}, Bytes(255, 0x37)},
      {"escaped 0x90 twice", {0x41, 0x90, 0x00, 0x90, 0x00}, {0x41, 0x90, 0x90}},
      {"escape as last byte is dropped", {0x41, 0x90}, {0x41}},
      {"run before any byte repeats 0", {0x90, 0x03, 0x41}, {0x00, 0x00, 0x41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes_to(literal_stream(c.dictionary_bytes), c.written);
  }
}

TEST(LzwRleDecoder, EscapeEndingAStringTakesItsCountFromTheNextCode) {
  CodeWriter writer;
  writer.literals({'A', 0x90, 0x04});  // "AAAA"; entry 1 = "A" 0x90
  writer.reference(1);                 // "A", then the escape waits
  writer.literal(0x03);                // two more copies of 'A'
  writer.end();
  expect_decodes_to(writer.bytes(), Bytes(7, 'A'));
}

TEST(LzwRleDecoder, EndWithoutEndCodeCompletesOnFinalInput) {
  CodeWriter writer;
  writer.literals({'x', 'y'});
  writer.bits(1, 1);  // the selector of a code cut short
  expect_decodes_to(writer.bytes(), {'x', 'y'});
}

TEST(LzwRleDecoder, LinkAboveLastIndexEndsTheChainAsFF) {
  // Reference 7 while last_index is 4 becomes the prefix of entry 6; walking
  // entry 6 then meets index 7, not yet assigned again, and ends with 0xFF.
  CodeWriter writer;
  writer.literals({'a', 'b', 'c', 'd', 'e'});  // last_index 4, width 3
  writer.reference(7);                         // unassigned: 0xFF; entry 5 = 'e' 0xFF
  writer.literal('x');                         // entry 6 = prefix 7 + 'x'
  writer.reference(6);
  writer.end();
  expect_decodes_to(writer.bytes(), {'a', 'b', 'c', 'd', 'e', 0xFF, 'x', 0xFF, 'x'});
}

TEST(LzwRleDecoder, ChainLongerThanTheStackEndsTheEntry) {
  // Reference 6 while last_index is 4 makes 6 the prefix of the next entry,
  // which is entry 6 itself: its chain never ends.
  CodeWriter writer;
  writer.literals({'a', 'b', 'c', 'd', 'e'});
  writer.reference(6);
  writer.literal('x');  // entry 6 = prefix 6 + 'x'
  writer.reference(6);
  writer.literal('z');  // never reached
  writer.end();
  expect_decodes_to(writer.bytes(), {'a', 'b', 'c', 'd', 'e', 0xFF, 'x'});
}

// 7936 literal codes fill the dictionary: entry i joins bytes i and i + 1.
CodeWriter filled_dictionary(Bytes& written) {
  CodeWriter writer;
  for (int i = 1; i <= 7936; ++i) {
    uint8_t byte = static_cast<uint8_t>('a' + i % 26);
    writer.literal(byte);
    written.push_back(byte);
  }
  EXPECT_EQ(writer.last_index(), 7935);
  EXPECT_EQ(writer.width(), 13u);
  return writer;
}

TEST(LzwRleDecoder, FirstScanOfAFullDictionaryTakesIndex2) {
  Bytes expected;
  CodeWriter writer = filled_dictionary(expected);
  writer.literal('!');    // full pass over equal usages: slot 2 = byte 7936 + '!'
  writer.reference(2);    // usage[2] = 4; the scan stops at 3, whose usage was 1
  writer.reference(3);    // entry 3 = '!' + first byte of entry 2
  writer.end();
  uint8_t last = expected.back();
  expected.insert(expected.end(), {uint8_t('!'), last, uint8_t('!'), uint8_t('!'), last});
  expect_decodes_to(writer.bytes(), expected);
}

TEST(LzwRleDecoder, WidthThirteenIndicesPastTheArraysYieldFF) {
  // The selector layout at width 13 can send 7936 to 8191. They read as 0xFF,
  // and as links they end chains without touching memory past the arrays.
  Bytes expected;
  CodeWriter writer = filled_dictionary(expected);
  writer.reference(8191);  // slot 2 = last byte + 0xFF; prev_code 8191
  writer.literal('z');     // slot 3 = prefix 8191 + 'z'
  writer.reference(3);
  writer.reference(7936);
  writer.end();
  expected.insert(expected.end(), {0xFF, 'z', 0xFF, 'z', 0xFF});
  expect_decodes_to(writer.bytes(), expected);
}

}  // namespace
}  // namespace lzw_rle_test

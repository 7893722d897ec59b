// Code widths and the two code layouts, on hand-written streams.
#include <gtest/gtest.h>


#include "lzw_rle_code_writer.h"
#include "lzw_rle_expect.h"

namespace lzw_rle_test {
namespace {

using Bytes = std::vector<uint8_t>;

uint8_t plain_byte(int i) { return static_cast<uint8_t>(0x20 + i % 64); }

TEST(LzwRleLayout, ReferenceWidthFollowsLastIndex) {
  // After k codes last_index is k - 1; a reference to entry 1 must be read
  // with exactly the width that index implies, at and around every growth.
  for (int k : {2, 3, 4, 5, 7, 8, 9, 16, 17, 255, 256, 257, 511, 512, 513, 1025}) {
    SCOPED_TRACE(testing::Message() << k << " literals");
    CodeWriter writer;
    Bytes expected;
    for (int i = 0; i < k; ++i) {
      writer.literal(plain_byte(i));
      expected.push_back(plain_byte(i));
    }
    writer.reference(1);
    writer.end();
    expected.push_back(plain_byte(0));
    expected.push_back(plain_byte(1));
    expect_decodes_to(writer.bytes(), expected);
  }
}

// Two literals and 375 references to entry 1 ("aa"): the last of them brings
// the count of references to 375, so the next code uses the offset layout.
CodeWriter switched_to_offset(Bytes& expected) {
  CodeWriter writer;
  writer.literals({'a', 'a'});
  for (int i = 0; i < 375; ++i) {
    EXPECT_FALSE(writer.offset_layout());
    writer.reference(1);
  }
  EXPECT_TRUE(writer.offset_layout());
  EXPECT_EQ(writer.width(), 10u);
  expected.assign(2 + 2 * 375, 'a');
  return writer;
}

TEST(LzwRleLayout, OffsetLayoutSendsValuePlus256) {
  Bytes expected;
  CodeWriter writer = switched_to_offset(expected);
  writer.literals({0x00, 0x41, 0xFF});              // sent as 255, 190, 0
  writer.reference(1);                              // sent as 257
  writer.reference(writer.last_index() + 1);        // not yet assigned
  writer.end();                                     // sent as 256
  expected.insert(expected.end(), {0x00, 0x41, 0xFF, 'a', 'a', 0xFF});
  expect_decodes_to(writer.bytes(), expected);
}

TEST(LzwRleLayout, SelectorLayoutReturnsWhenReferencesFallTo374) {
  Bytes expected;
  CodeWriter writer = switched_to_offset(expected);
  int offset_literals = 0;
  for (; writer.offset_layout(); ++offset_literals) {
    writer.literal(plain_byte(offset_literals));
    expected.push_back(plain_byte(offset_literals));
  }
  EXPECT_EQ(offset_literals, 126);  // the oldest references leave the 500-code window
  writer.literal('q');
  writer.reference(1);
  writer.end();
  expected.insert(expected.end(), {'q', 'a', 'a'});
  expect_decodes_to(writer.bytes(), expected);

  std::vector<int> modes;
  codecs::run_lzw_rle(writer.bytes(), codecs::fixed_plan(1, 1), [&](const codecs::LzwRleState& state) {
    if (modes.empty() || modes.back() != state.selector_mode) modes.push_back(state.selector_mode);
  });
  EXPECT_EQ(modes, (std::vector<int>{1, 0, 1}));
}

}  // namespace
}  // namespace lzw_rle_test

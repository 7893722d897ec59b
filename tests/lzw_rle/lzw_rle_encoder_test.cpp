// The choices of the method 10 encoder, shown on small inputs whose codes
// are written out by hand.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "codecs/encoders.h"
#include "lzw_rle_code_writer.h"
#include "lzw_rle_expect.h"

namespace lzw_rle_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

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

}  // namespace
}  // namespace lzw_rle_test

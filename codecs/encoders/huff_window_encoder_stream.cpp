#include "codecs/encoders/huff_window_encoder_stream.h"

#include <array>

#include "codecs/encoders/bit_writer.h"

namespace codecs::huff_window_encoder {
namespace {

constexpr unsigned HEADER_BITS = 24;  // the table count and the field width

// Code words of the upper distance values, first bit in bit 0: the smallest
// look-ahead that decodes to u is u's code word followed by zero bits.
const std::array<uint8_t, DISTANCE_UPPER_VALUES>& distance_codes() {
  static const std::array<uint8_t, DISTANCE_UPPER_VALUES> codes = [] {
    std::array<uint8_t, DISTANCE_UPPER_VALUES> found{};
    for (unsigned peek = 1u << DISTANCE_PEEK_BITS; peek-- > 0;) found[DISTANCE_PEEK[peek]] = static_cast<uint8_t>(peek);
    return found;
  }();
  return codes;
}

}  // namespace

Frequencies count_symbols(const uint8_t* data, const TokenList& tokens) {
  Frequencies frequencies{};
  for_each_token(
      tokens, [&](size_t at) { ++frequencies[data[at]]; },
      [&](size_t, unsigned length, unsigned) { ++frequencies[HUFF_LENGTH_BIAS + length]; });
  ++frequencies[HUFF_END_SYMBOL];
  return frequencies;
}

uint64_t stream_bits(const uint8_t* data, const TokenList& tokens, const CodeTree& tree) {
  uint64_t bits = HEADER_BITS + tree.fields.size() * tree.width + tree.lengths[HUFF_END_SYMBOL];
  for_each_token(
      tokens, [&](size_t at) { bits += tree.lengths[data[at]]; },
      [&](size_t at, unsigned length, unsigned distance) {
        bits += tree.lengths[HUFF_LENGTH_BIAS + length] + distance_cost(distance, extra_bits_after(at));
      });
  return bits;
}

std::vector<uint8_t> write_stream(const uint8_t* data, const TokenList& tokens, const CodeTree& tree) {
  BitWriter out;
  out.put(tree.fields.size(), 16);
  out.put(tree.width, 8);
  for (uint16_t field : tree.fields) out.put(field, tree.width);
  for_each_token(
      tokens, [&](size_t at) { out.put(tree.codes[data[at]], tree.lengths[data[at]]); },
      [&](size_t at, unsigned length, unsigned distance) {
        const unsigned symbol = HUFF_LENGTH_BIAS + length;
        out.put(tree.codes[symbol], tree.lengths[symbol]);
        const unsigned extra = extra_bits_after(at);
        const unsigned upper = (distance - 1u) >> extra;
        out.put(distance_codes()[upper], DISTANCE_CODE_LENGTHS[upper]);
        out.put(distance - 1u, extra);
      });
  out.put(tree.codes[HUFF_END_SYMBOL], tree.lengths[HUFF_END_SYMBOL]);
  return out.finish();
}

}  // namespace codecs::huff_window_encoder

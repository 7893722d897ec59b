// Choosing the literals and matches of a method 11 stream: the parse of
// least total cost, one segment of the data at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/encoders/huff_window_encoder_matches.h"
#include "codecs/encoders/huff_window_encoder_model.h"
#include "codecs/encoders/huff_window_encoder_tokens.h"

namespace codecs::huff_window_encoder {

// Costs are counted in sixteenths of a bit.
constexpr uint32_t COST_SCALE = 16;
using SymbolCosts = std::array<uint32_t, SYMBOL_COUNT>;

class SegmentParser {
 public:
  // Appends to `tokens` the cheapest way to code data[from, to) under the
  // symbol costs (the distance costs follow from the format). Matches are
  // cut short at `to`, so that the segment's tokens end there.
  void parse(const uint8_t* data, size_t from, size_t to, const MatchTable& table, const SymbolCosts& costs,
             TokenList& tokens);

 private:
  std::vector<uint32_t> cost_;  // of the cheapest way to each position of the segment
  std::vector<Match> arrival_;  // the last token of that way: a match, or length 1 for a literal
  std::vector<Match> path_;
};

}  // namespace codecs::huff_window_encoder

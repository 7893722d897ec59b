// Choosing the literals and matches of a method 11 stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/huff_window_encoder_matches.h"
#include "codecs/huff_window_encoder_model.h"

namespace codecs::huff_window_encoder {

using SymbolCosts = std::array<uint32_t, SYMBOL_COUNT>;

// The longest match wherever the next position does not start a longer one;
// a first parse whose statistics seed the cost model.
std::vector<Token> parse_lazy(size_t size, const MatchTable& table);

// The parse of least total cost in bits for the given symbol costs (the
// distance costs follow from the format).
std::vector<Token> parse_cheapest(const uint8_t* data, size_t size, const MatchTable& table, const SymbolCosts& costs);

}  // namespace codecs::huff_window_encoder

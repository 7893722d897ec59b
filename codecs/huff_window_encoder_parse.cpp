#include "codecs/huff_window_encoder_parse.h"

#include <algorithm>
#include <limits>

namespace codecs::huff_window_encoder {
namespace {

constexpr Token LITERAL{1, 0};

// Offsets of each position's first match in table.matches.
std::vector<size_t> match_offsets(const MatchTable& table) {
  std::vector<size_t> offsets(table.counts.size() + 1, 0);
  for (size_t i = 0; i < table.counts.size(); ++i) offsets[i + 1] = offsets[i] + table.counts[i];
  return offsets;
}

}  // namespace

std::vector<Token> parse_lazy(size_t size, const MatchTable& table) {
  const std::vector<size_t> offsets = match_offsets(table);
  auto longest = [&](size_t at) -> Match {
    if (at >= size || table.counts[at] == 0) return Match{0, 0};
    return table.matches[offsets[at + 1] - 1];
  };
  std::vector<Token> tokens;
  for (size_t at = 0; at < size;) {
    Match here = longest(at);
    if (here.length == 0 || longest(at + 1).length > here.length) {
      tokens.push_back(LITERAL);
      ++at;
    } else {
      tokens.push_back({here.length, here.distance});
      at += here.length;
    }
  }
  return tokens;
}

std::vector<Token> parse_cheapest(const uint8_t* data, size_t size, const MatchTable& table, const SymbolCosts& costs) {
  constexpr uint32_t UNREACHED = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> cost(size + 1, UNREACHED);
  std::vector<Token> arrival(size + 1, LITERAL);  // the last token of the cheapest way to each position
  cost[0] = 0;
  size_t offset = 0;
  for (size_t at = 0; at < size; ++at) {
    const uint32_t here = cost[at];
    const uint32_t literal = here + costs[data[at]];
    if (literal < cost[at + 1]) {
      cost[at + 1] = literal;
      arrival[at + 1] = LITERAL;
    }
    const unsigned extra = extra_bits_after(at);
    unsigned length = MIN_MATCH;
    for (size_t end = offset + table.counts[at]; offset < end; ++offset) {
      const Match match = table.matches[offset];
      const uint32_t base = here + distance_cost(match.distance, extra);
      for (; length <= match.length; ++length) {
        const uint32_t total = base + costs[HUFF_LENGTH_BIAS + length];
        if (total < cost[at + length]) {
          cost[at + length] = total;
          arrival[at + length] = {static_cast<uint16_t>(length), match.distance};
        }
      }
    }
  }
  std::vector<Token> tokens;
  for (size_t at = size; at > 0; at -= arrival[at].length) tokens.push_back(arrival[at]);
  std::reverse(tokens.begin(), tokens.end());
  return tokens;
}

}  // namespace codecs::huff_window_encoder

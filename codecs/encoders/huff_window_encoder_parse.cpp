#include "codecs/encoders/huff_window_encoder_parse.h"

#include <limits>

namespace codecs::huff_window_encoder {

void SegmentParser::parse(const uint8_t* data, size_t from, size_t to, const MatchTable& table,
                          const SymbolCosts& costs, TokenList& tokens) {
  constexpr uint32_t UNREACHED = std::numeric_limits<uint32_t>::max();
  const size_t count = to - from;
  cost_.assign(count + 1, UNREACHED);
  arrival_.resize(count + 1);
  cost_[0] = 0;
  size_t offset = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t here = cost_[i];
    const uint32_t literal = here + costs[data[from + i]];
    if (literal < cost_[i + 1]) {
      cost_[i + 1] = literal;
      arrival_[i + 1] = Match{1, 0};
    }
    const unsigned extra = extra_bits_after(from + i);
    const size_t room = count - i;
    unsigned length = MIN_MATCH;
    for (size_t end = offset + table.counts[i]; offset < end; ++offset) {
      const Match match = table.matches[offset];
      const uint32_t base = here + COST_SCALE * distance_cost(match.distance, extra);
      const unsigned longest = match.length < room ? match.length : static_cast<unsigned>(room);
      for (; length <= longest; ++length) {
        const uint32_t total = base + costs[HUFF_LENGTH_BIAS + length];
        if (total < cost_[i + length]) {
          cost_[i + length] = total;
          arrival_[i + length] = Match{static_cast<uint16_t>(length), match.distance};
        }
      }
    }
  }
  path_.clear();
  for (size_t i = count; i > 0; i -= arrival_[i].length) path_.push_back(arrival_[i]);
  for (size_t k = path_.size(); k-- > 0;) {
    if (path_[k].distance == 0) tokens.add_literal();
    else tokens.add_match(path_[k].length, path_[k].distance);
  }
}

}  // namespace codecs::huff_window_encoder

// The method 11 encoder: matches over the 8,192-byte window, a first lazy
// parse, then cheapest-path parses under the code tree of the previous parse
// for as long as the stream gets shorter.
#include <algorithm>

#include "codecs/encoders.h"
#include "codecs/huff_window_encoder_matches.h"
#include "codecs/huff_window_encoder_parse.h"
#include "codecs/huff_window_encoder_stream.h"

namespace codecs {
namespace {

using namespace huff_window_encoder;

constexpr unsigned MAX_COST_PASSES = 4;

struct Plan {
  std::vector<Token> tokens;
  CodeTree tree;
  uint64_t bits;
};

Plan plan_for(const uint8_t* data, std::vector<Token> tokens) {
  CodeTree tree = build_code_tree(count_symbols(data, tokens));
  uint64_t bits = stream_bits(data, tokens, tree);
  return Plan{std::move(tokens), std::move(tree), bits};
}

// Symbol costs under a tree; a symbol outside it is priced a little above the
// longest code, so that a parse takes it up only where it pays well.
SymbolCosts costs_under(const CodeTree& tree) {
  const unsigned longest = *std::max_element(tree.lengths.begin(), tree.lengths.end());
  SymbolCosts costs{};
  for (unsigned symbol = 0; symbol < SYMBOL_COUNT; ++symbol)
    costs[symbol] = tree.lengths[symbol] != 0 ? tree.lengths[symbol] : longest + 2;
  return costs;
}

}  // namespace

std::vector<uint8_t> huff_window_encode(const uint8_t* data, size_t size) {
  const MatchTable matches = find_matches(data, size);
  Plan best = plan_for(data, parse_lazy(size, matches));
  for (unsigned pass = 0; pass < MAX_COST_PASSES; ++pass) {
    Plan next = plan_for(data, parse_cheapest(data, size, matches, costs_under(best.tree)));
    if (next.bits >= best.bits) break;
    best = std::move(next);
  }
  return write_stream(data, best.tokens, best.tree);
}

}  // namespace codecs

#include "codecs/encoders/huff_window_encoder_tree.h"

#include <functional>
#include <queue>
#include <utility>

namespace codecs::huff_window_encoder {
namespace {

// Nodes are numbered: leaves by symbol (0 to 314), inner nodes from
// SYMBOL_COUNT on, in the order they are made.
struct Pair {
  unsigned zero;
  unsigned one;
};

void assign_codes(const std::vector<Pair>& inner, unsigned node, uint64_t code, unsigned depth, CodeTree& tree) {
  if (node < SYMBOL_COUNT) {
    tree.codes[node] = code;
    tree.lengths[node] = static_cast<uint8_t>(depth);
    return;
  }
  const Pair& pair = inner[node - SYMBOL_COUNT];
  assign_codes(inner, pair.zero, code, depth + 1, tree);
  assign_codes(inner, pair.one, code | (uint64_t{1} << depth), depth + 1, tree);
}

}  // namespace

CodeTree build_code_tree(const Frequencies& frequencies) {
  using Weighted = std::pair<uint64_t, unsigned>;  // weight, node; ties go to the lower node
  std::priority_queue<Weighted, std::vector<Weighted>, std::greater<Weighted>> queue;
  for (unsigned symbol = 0; symbol < SYMBOL_COUNT; ++symbol)
    if (frequencies[symbol] != 0) queue.push({frequencies[symbol], symbol});
  for (unsigned symbol = 0; queue.size() < 2; ++symbol)
    if (frequencies[symbol] == 0) queue.push({0, symbol});

  std::vector<Pair> inner;
  while (queue.size() > 1) {
    Weighted zero = queue.top();
    queue.pop();
    Weighted one = queue.top();
    queue.pop();
    inner.push_back({zero.second, one.second});
    queue.push({zero.first + one.first, static_cast<unsigned>(SYMBOL_COUNT + inner.size() - 1)});
  }

  CodeTree tree;
  tree.codes.fill(0);
  tree.lengths.fill(0);
  // Depths stay far below 64: a path of depth d needs a total weight of at
  // least the d-th Fibonacci number.
  assign_codes(inner, queue.top().second, 0, 0, tree);

  // Inner node t is the pair at words 2t and 2t + 1, so the root, made last,
  // is the pair at N - 2.
  const unsigned words = static_cast<unsigned>(2 * inner.size());
  unsigned largest = 0;
  for (const Pair& pair : inner) {
    for (unsigned child : {pair.zero, pair.one}) {
      unsigned value = child < SYMBOL_COUNT ? words + child : 2 * (child - SYMBOL_COUNT);
      tree.fields.push_back(static_cast<uint16_t>(value));
      if (value > largest) largest = value;
    }
  }
  while ((largest >> tree.width) != 0) ++tree.width;
  return tree;
}

}  // namespace codecs::huff_window_encoder

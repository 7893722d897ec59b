// The method 11 encoder. A first pass over the data, a segment at a time,
// parses each segment once under costs drawn from the symbols chosen so far
// (a second parse of each gains less than 0.01%), to learn the statistics of
// the whole; the second pass parses under
// the costs of those statistics and the code tree is built for its symbols.
// With Effort::BEST further passes re-parse under the latest tree for as
// long as the stream gets shorter. A small table may then save a bit per
// field by doing without the longest lengths. Memory stays fixed but for
// the tokens and the matches kept between the passes.
#include <algorithm>
#include <cmath>
#include <optional>

#include "codecs/encoders/encoders.h"
#include "codecs/encoders/huff_window_encoder_matches.h"
#include "codecs/encoders/huff_window_encoder_parse.h"
#include "codecs/encoders/huff_window_encoder_stream.h"

namespace codecs {
namespace {

using namespace huff_window_encoder;

constexpr size_t SEGMENT_SIZE = 256 * 1024;

struct Settings {
  unsigned search_depth;  // tree nodes a match search visits
  unsigned extra_passes;  // parses under the latest tree after the second pass, at most
};

// Data of one segment is parsed once more under its tree even at the normal
// effort: small files lose more to an unsettled tree (a second time gains
// 0.05% for a fifth of their time).
Settings settings_for(Effort effort, size_t size) {
  if (effort == Effort::BEST) return Settings{256, 8};
  return Settings{48, size <= SEGMENT_SIZE ? 1u : 0u};
}

// Costs before anything is known: 8 bits a literal, 6 a match length.
SymbolCosts first_costs() {
  SymbolCosts costs;
  costs.fill(8 * COST_SCALE);
  std::fill(costs.begin() + HUFF_LENGTH_BIAS + MIN_MATCH, costs.end(), 6 * COST_SCALE);
  return costs;
}

// The two table fields that a symbol's leaf adds, at the width of a table
// that holds length symbols. Each use of a symbol is charged an equal share
// of them, so that a parse drops a symbol used only a few times where other
// lengths do nearly as well: in small files the table is a tenth of the stream.
constexpr double LEAF_TABLE_BITS = 2 * 10;

double table_share(uint64_t frequency) { return LEAF_TABLE_BITS / static_cast<double>(std::max<uint64_t>(frequency, 1)); }

uint32_t scaled(double bits) { return static_cast<uint32_t>(std::lround(bits * COST_SCALE)); }

// A symbol's information content under the frequencies (one never seen
// counts as seen half a time) and its share of the table.
SymbolCosts costs_of(const Frequencies& frequencies) {
  double total = 0;
  for (uint64_t f : frequencies) total += static_cast<double>(f) + 0.5;
  SymbolCosts costs;
  for (unsigned symbol = 0; symbol < SYMBOL_COUNT; ++symbol) {
    const uint64_t f = frequencies[symbol];
    costs[symbol] = scaled(std::log2(total / (static_cast<double>(f) + 0.5)) + table_share(f));
  }
  return costs;
}

void add_to(Frequencies& sum, const Frequencies& more) {
  for (unsigned symbol = 0; symbol < SYMBOL_COUNT; ++symbol) sum[symbol] += more[symbol];
}

// The matches of every segment of a file, in order, for each pass over it.
// They are found in the first pass and kept for the others when they take
// at most HUFF_WINDOW_KEPT_MATCHES bytes; a larger file has them found again in
// every pass, which keeps the memory at one segment's. The match finder is
// the thread's own, kept from file to file, so that a small file costs what
// its bytes need (not on Windows: see below). The kit is the same either way.
class Segments {
 public:
  Segments(const uint8_t* data, size_t size, unsigned search_depth)
      : data_(data), size_(size), search_depth_(search_depth) {}

  // Runs `visit(from, to, matches)` for every segment in order.
  template <typename Visit>
  void for_each(Visit visit) {
    if (kept_) {
      for (size_t from = 0, k = 0; from < size_; from += SEGMENT_SIZE, ++k) {
        visit(from, std::min(size_, from + SEGMENT_SIZE), static_cast<const MatchTable&>(tables_[k]));
      }
      return;
    }
#if defined(_WIN32)
    // MinGW runs a thread_local's destructor at thread exit after the
    // thread's storage may be gone (a worker died in ~MatchFinder under
    // wine), so on Windows each file has a finder of its own.
    MatchFinder finder;
#else
    thread_local MatchFinder finder;
#endif
    finder.start(data_, size_, search_depth_);
    MatchTable matches;
    size_t kept_bytes = 0;
    bool keeping = true;
    for (size_t from = 0; from < size_; from += SEGMENT_SIZE) {
      const size_t to = std::min(size_, from + SEGMENT_SIZE);
      finder.find(from, to, matches);
      visit(from, to, static_cast<const MatchTable&>(matches));
      kept_bytes += matches.counts.size() + matches.matches.size() * sizeof(Match);
      keeping = keeping && kept_bytes <= HUFF_WINDOW_KEPT_MATCHES;
      if (keeping) tables_.push_back(std::move(matches));
      else tables_.clear();
    }
    kept_ = keeping;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  unsigned search_depth_;
  std::vector<MatchTable> tables_;
  bool kept_ = false;
};

Frequencies learn_statistics(const uint8_t* data, Segments& segments) {
  Frequencies seen{};
  SegmentParser parser;
  bool first = true;
  segments.for_each([&](size_t from, size_t to, const MatchTable& matches) {
    const SymbolCosts costs = first ? first_costs() : costs_of(seen);
    first = false;
    TokenList tokens;
    parser.parse(data, from, to, matches, costs, tokens);
    tokens.finish();
    add_to(seen, count_symbols(data + from, tokens));
  });
  return seen;
}

TokenList parse_all(const uint8_t* data, Segments& segments, const SymbolCosts& costs) {
  TokenList tokens;
  SegmentParser parser;
  segments.for_each([&](size_t from, size_t to, const MatchTable& matches) {
    parser.parse(data, from, to, matches, costs, tokens);
  });
  tokens.finish();
  return tokens;
}

struct Plan {
  TokenList tokens;
  Frequencies frequencies;
  CodeTree tree;
  uint64_t bits;
};

Plan plan_for(const uint8_t* data, TokenList tokens) {
  const Frequencies frequencies = count_symbols(data, tokens);
  CodeTree tree = build_code_tree(frequencies);
  const uint64_t bits = stream_bits(data, tokens, tree);
  return Plan{std::move(tokens), frequencies, std::move(tree), bits};
}

// Costs under a plan's tree, with each symbol's share of the table; a
// symbol outside the tree is priced a little above the longest code, so
// that a parse takes it up only where it pays well.
SymbolCosts costs_under(const Plan& plan) {
  const CodeTree& tree = plan.tree;
  const unsigned longest = *std::max_element(tree.lengths.begin(), tree.lengths.end());
  SymbolCosts costs;
  for (unsigned symbol = 0; symbol < SYMBOL_COUNT; ++symbol) {
    const unsigned length = tree.lengths[symbol] != 0 ? tree.lengths[symbol] : longest + 2;
    costs[symbol] = scaled(length + table_share(plan.frequencies[symbol]));
  }
  return costs;
}

// A table field is 10 bits wide as soon as a leaf value (the table count
// plus the symbol) reaches 512. Where the count is small enough, the plan
// with no lengths above the largest that keeps the fields at 9 bits, and so
// saves a bit per field, may come out smaller.
constexpr unsigned NARROW_FIELD_LIMIT = 512;
constexpr uint32_t EXCLUDED = COST_SCALE << 16;  // more than any other way to code the bytes

std::optional<Plan> plan_with_narrow_fields(const uint8_t* data, Segments& segments, const Plan& plan) {
  const size_t count = plan.tree.fields.size();
  if (plan.tree.width != 10 || count + HUFF_LENGTH_BIAS + MIN_MATCH >= NARROW_FIELD_LIMIT) return std::nullopt;
  SymbolCosts costs = costs_under(plan);
  std::fill(costs.begin() + (NARROW_FIELD_LIMIT - count), costs.end(), EXCLUDED);
  Plan narrow = plan_for(data, parse_all(data, segments, costs));
  if (narrow.bits >= plan.bits) return std::nullopt;
  return narrow;
}

}  // namespace

std::vector<uint8_t> huff_window_encode(const uint8_t* data, size_t size, Effort effort) {
  const Settings settings = settings_for(effort, size);
  Segments segments(data, size, settings.search_depth);
  const SymbolCosts learnt = costs_of(learn_statistics(data, segments));
  Plan best = plan_for(data, parse_all(data, segments, learnt));
  for (unsigned pass = 0; pass < settings.extra_passes; ++pass) {
    Plan next = plan_for(data, parse_all(data, segments, costs_under(best)));
    if (next.bits >= best.bits) break;
    best = std::move(next);
  }
  if (std::optional<Plan> narrow = plan_with_narrow_fields(data, segments, best)) best = std::move(*narrow);
  return write_stream(data, best.tokens, best.tree);
}

}  // namespace codecs

// The match finder of the method 11 encoder: for every position, the matches
// that a parse can choose from, over 8,192 bytes of history that begin with
// the spaces before the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs::huff_window_encoder {

struct Match {
  uint16_t length;
  uint16_t distance;
};

// For position i, counts[i] matches follow those of the earlier positions in
// `matches`, with rising length and distance: each is the nearest match of
// its length, so for a length L the first match at least L long is the
// cheapest source of L bytes.
struct MatchTable {
  std::vector<uint8_t> counts;
  std::vector<Match> matches;
};

MatchTable find_matches(const uint8_t* data, size_t size);

}  // namespace codecs::huff_window_encoder

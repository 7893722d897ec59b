// The match finder against a search of every distance: for each position,
// the nearest match of every length, whatever segments the data comes in.
#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/encoders/huff_window_encoder_matches.h"
#include "codecs/encoders/huff_window_encoder_model.h"
#include "huff_window_sample_data.h"

namespace {

using namespace codecs::huff_window_encoder;
using Bytes = std::vector<uint8_t>;
using Found = std::vector<std::vector<Match>>;  // by position

// The nearest source of each length that no nearer source reaches, over the
// spaces before the data, within the distance the position's extra bits allow.
Found every_distance(const Bytes& data) {
  // Byte `at` counted from the start of the history.
  auto byte = [&](size_t at) -> uint8_t { return at < codecs::HUFF_WINDOW_SIZE ? 0x20 : data[at - codecs::HUFF_WINDOW_SIZE]; };
  Found found(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    const size_t at = i + codecs::HUFF_WINDOW_SIZE;
    const size_t longest = std::min<size_t>(MAX_MATCH, data.size() - i);
    const size_t reach = max_distance(extra_bits_after(i));
    size_t best = MIN_MATCH - 1;
    for (size_t distance = 1; distance <= reach && best < longest; ++distance) {
      size_t length = 0;
      while (length < longest && byte(at - distance + length) == byte(at + length)) ++length;
      if (length > best) {
        best = length;
        found[i].push_back({static_cast<uint16_t>(length), static_cast<uint16_t>(distance)});
      }
    }
  }
  return found;
}

Found in_segments(MatchFinder& finder, const Bytes& data, const std::vector<size_t>& ends, unsigned depth) {
  finder.start(data.data(), data.size(), depth);
  MatchTable table;
  Found found;
  size_t from = 0;
  for (size_t to : ends) {
    finder.find(from, to, table);
    size_t offset = 0;
    for (size_t i = 0; i < to - from; ++i) {
      found.emplace_back(table.matches.begin() + offset, table.matches.begin() + offset + table.counts[i]);
      offset += table.counts[i];
    }
    from = to;
  }
  return found;
}

TEST(HuffWindowMatchFinder, NearestMatchOfEveryLength) {
  // Few values in short runs, spaces among them: matches of every length,
  // into the history too, and positions where the reach still grows.
  Bytes data = huff_window_test::made_up(14000, 3, 3, 21);
  for (size_t i = 0; i < data.size(); i += 97) data[i] = 0x20;
  std::fill(data.begin() + 9000, data.begin() + 9300, 0x20);  // longer than any match
  const Found expected = every_distance(data);
  const std::vector<std::vector<size_t>> splits = {{14000}, {1, 4035, 4037, 9100, 13999, 14000}};
  // One finder for every split and the data of others between them: what
  // an earlier file left in its tables is never taken for a match.
  MatchFinder finder;
  for (const std::vector<size_t>& ends : splits) {
    in_segments(finder, huff_window_test::made_up(3000, 3, 3, 23), {3000}, 1u << 20);
    const Found found = in_segments(finder, data, ends, 1u << 20);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
      ASSERT_TRUE(found[i] == expected[i]) << "position " << i << " in " << ends.size() << " segments";
    }
  }
}

TEST(HuffWindowMatchFinder, ShallowSearchStillFindsTheRepeats) {
  // A cut-off search may miss far matches of a length but never reports a
  // wrong one, and it still finds a block seen once before.
  Bytes data = huff_window_test::made_up(6000, 256, 1, 22);
  data.insert(data.end(), data.begin(), data.begin() + 6000);
  MatchFinder finder;
  const Found found = in_segments(finder, data, {data.size()}, 4);
  for (size_t i = 6000; i + MAX_MATCH <= data.size(); ++i) {
    ASSERT_FALSE(found[i].empty()) << i;
    EXPECT_TRUE(found[i].back() == (Match{MAX_MATCH, 6000})) << i;
  }
}

}  // namespace

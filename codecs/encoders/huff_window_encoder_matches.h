// The match finder of the method 11 encoder: for every position, the matches
// that a parse can choose from, over 8,192 bytes of history that begin with
// the spaces before the data. It works through the data a segment at a time
// in memory of a fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs::huff_window_encoder {

struct Match {
  uint16_t length;
  uint16_t distance;
  friend bool operator==(const Match&, const Match&) = default;
};

// For the segment's position i, counts[i] matches follow those of the earlier
// positions in `matches`, with rising length and distance, none reaching
// further back than the position's extra bits allow: each is the nearest
// match of its length, so for a length L the first match at least L long is
// the cheapest source of L bytes.
struct MatchTable {
  std::vector<uint8_t> counts;
  std::vector<Match> matches;
};

// A binary tree of the strings at the positions of the last 8,192 bytes, one
// tree per hash of their first three bytes, ordered by the strings and with
// newer positions nearer the root; the search for a new position inserts it
// as the root and meets, for every length, the nearest string of that length.
// One finder serves file after file: its tables are made once and never
// cleared, positions of an earlier file lying beyond any distance of the next.
class MatchFinder {
 public:
  // Begins the data of a file; depth: the most tree nodes one search visits.
  void start(const uint8_t* data, size_t size, unsigned depth);

  // The matches of the positions from `from` up to `to`; each call goes on
  // where the last one ended.
  void find(size_t from, size_t to, MatchTable& table);

 private:
  void insert(uint32_t at, bool report, size_t entry, MatchTable& table);

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  unsigned depth_ = 0;
  std::vector<uint8_t> bytes_;  // the history and the segment, from bytes_start_ on
  size_t bytes_start_ = 0;      // position of bytes_[0] counted from the start of the history
  size_t next_ = 0;             // the next position to insert, counted the same way
  uint32_t base_ = 0;           // what this file's positions are stored with added
  std::vector<uint32_t> head_;
  std::vector<uint32_t> children_;
};

}  // namespace codecs::huff_window_encoder

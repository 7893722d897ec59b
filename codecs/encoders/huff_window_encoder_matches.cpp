#include "codecs/encoders/huff_window_encoder_matches.h"

#include <algorithm>
#include <cstring>

#include "codecs/encoders/huff_window_encoder_model.h"

namespace codecs::huff_window_encoder {
namespace {

constexpr unsigned HASH_BITS = 16;
// Tree links are kept for the last CYCLE positions; a power of two above
// the largest distance.
constexpr uint32_t CYCLE = 2 * HUFF_WINDOW_SIZE;
// Positions are stored with a base added that is at least this, so that 0
// marks an empty link and lies further back than any distance; each file's
// base lies beyond the last file's positions by more than any distance, so
// that what is left of it in the tables reads as empty.
constexpr uint32_t FIRST_BASE = CYCLE;
constexpr uint32_t EMPTY = 0;
constexpr uint8_t HISTORY_BYTE = 0x20;
// Up to here the strings of the history are all spaces: each of them takes
// the place of the one before it in one tree, with no subtrees, so that the
// last of them, alone in its tree, is what inserting them all leaves.
constexpr uint32_t LAST_SPACES_ONLY = HUFF_WINDOW_SIZE - MAX_MATCH;

inline uint32_t hash3(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  return (v * 2654435761u) >> (32 - HASH_BITS);
}

}  // namespace

void MatchFinder::start(const uint8_t* data, size_t size, unsigned depth) {
  const uint64_t next_base = head_.empty() ? FIRST_BASE : uint64_t{base_} + size_ + 2 * HUFF_WINDOW_SIZE;
  if (head_.empty() || next_base + size + HUFF_WINDOW_SIZE > UINT32_MAX) {
    head_.assign(size_t{1} << HASH_BITS, EMPTY);
    children_.assign(2 * CYCLE, EMPTY);
    base_ = FIRST_BASE;
  } else {
    base_ = static_cast<uint32_t>(next_base);
  }
  data_ = data;
  size_ = size;
  depth_ = depth;
  const uint8_t spaces[MIN_MATCH] = {HISTORY_BYTE, HISTORY_BYTE, HISTORY_BYTE};
  head_[hash3(spaces)] = LAST_SPACES_ONLY + base_;
  children_[2 * LAST_SPACES_ONLY] = children_[2 * LAST_SPACES_ONLY + 1] = EMPTY;
  next_ = LAST_SPACES_ONLY + 1;
}

void MatchFinder::find(size_t from, size_t to, MatchTable& table) {
  // Positions here count from the start of the 8,192 bytes of history.
  const size_t first = from + HUFF_WINDOW_SIZE;
  const size_t end = to + HUFF_WINDOW_SIZE;
  const size_t total = size_ + HUFF_WINDOW_SIZE;
  bytes_start_ = first < HUFF_WINDOW_SIZE * 2 ? 0 : first - HUFF_WINDOW_SIZE;
  const size_t bytes_end = std::min(total, end + MAX_MATCH);
  bytes_.resize(bytes_end - bytes_start_);
  for (size_t at = bytes_start_; at < bytes_end;) {
    if (at < HUFF_WINDOW_SIZE) {
      bytes_[at - bytes_start_] = HISTORY_BYTE;
      ++at;
    } else {
      std::memcpy(&bytes_[at - bytes_start_], data_ + (at - HUFF_WINDOW_SIZE), bytes_end - at);
      at = bytes_end;
    }
  }

  table.counts.assign(to - from, 0);
  table.matches.clear();
  for (; next_ < end; ++next_) insert(static_cast<uint32_t>(next_), next_ >= first, next_ - first, table);
}

// The tree search of one position: walks down from the root of its hash,
// splitting the tree into the strings below and above the new one, which
// become the new root's two subtrees. Matches are reported when `report` is
// set, for the table's entry `entry`.
void MatchFinder::insert(uint32_t at, bool report, size_t entry, MatchTable& table) {
  const size_t total = size_ + HUFF_WINDOW_SIZE;
  const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(MAX_MATCH, total - at));
  if (limit < MIN_MATCH) return;  // no later search reaches a position this close to the end
  const uint8_t* current = &bytes_[at - bytes_start_];
  const uint32_t stored = at + base_;
  const size_t reach = report ? max_distance(extra_bits_after(at - HUFF_WINDOW_SIZE)) : 0;

  uint32_t& root = head_[hash3(current)];
  uint32_t candidate = root;
  root = stored;
  uint32_t* below = &children_[2 * (at % CYCLE)];  // where the next string below the new one is linked
  uint32_t* above = below + 1;                     // where the next string above it is linked
  uint32_t below_length = 0;                       // bytes that every string below shares with the new one
  uint32_t above_length = 0;
  uint32_t best = MIN_MATCH - 1;
  for (unsigned steps = depth_;; --steps) {
    const uint32_t distance = stored - candidate;
    if (steps == 0 || distance > HUFF_WINDOW_SIZE) {
      *below = *above = EMPTY;
      return;
    }
    uint32_t* pair = &children_[2 * ((at - distance) % CYCLE)];
    const uint8_t* source = current - distance;
    uint32_t length = std::min(below_length, above_length);
    while (length < limit && source[length] == current[length]) ++length;
    if (length > best) {
      best = length;
      if (distance <= reach) {
        table.matches.push_back({static_cast<uint16_t>(length), static_cast<uint16_t>(distance)});
        ++table.counts[entry];
      }
      if (length == limit) {
        // The same string as far as any match goes: the new position takes
        // the old one's place in the tree.
        *below = pair[0];
        *above = pair[1];
        return;
      }
    }
    if (source[length] < current[length]) {
      *below = candidate;
      below = pair + 1;
      candidate = *below;
      below_length = length;
    } else {
      *above = candidate;
      above = pair;
      candidate = *above;
      above_length = length;
    }
  }
}

}  // namespace codecs::huff_window_encoder

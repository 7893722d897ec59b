#include <algorithm>

#include "codecs/huff_window_encoder_matches.h"
#include "codecs/huff_window_encoder_model.h"

namespace codecs::huff_window_encoder {
namespace {

constexpr unsigned HASH_BITS = 15;
constexpr size_t RING_SIZE = 2 * HUFF_WINDOW_SIZE;  // every position a chain can still reach
constexpr unsigned CHAIN_LIMIT = 512;

inline uint32_t hash3(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  return (v * 2654435761u) >> (32 - HASH_BITS);
}

}  // namespace

MatchTable find_matches(const uint8_t* data, size_t size) {
  // The history: 8,192 spaces, then the data.
  std::vector<uint8_t> buffer(HUFF_WINDOW_SIZE + size, 0x20);
  std::copy(data, data + size, buffer.begin() + HUFF_WINDOW_SIZE);
  const uint8_t* bytes = buffer.data();
  const size_t total = buffer.size();

  std::vector<int64_t> head(size_t{1} << HASH_BITS, -1);
  std::vector<int64_t> previous(RING_SIZE, -1);
  MatchTable table;
  table.counts.assign(size, 0);
  table.matches.reserve(size);

  for (size_t at = 0; at + MIN_MATCH <= total; ++at) {
    const uint32_t hash = hash3(bytes + at);
    if (at >= HUFF_WINDOW_SIZE) {
      const size_t index = at - HUFF_WINDOW_SIZE;
      const size_t longest = std::min<size_t>(MAX_MATCH, size - index);
      const size_t reach = max_distance(extra_bits_after(index));
      size_t best = MIN_MATCH - 1;
      unsigned chain = CHAIN_LIMIT;
      for (int64_t from = head[hash]; from >= 0 && at - static_cast<size_t>(from) <= reach && chain-- != 0;
           from = previous[static_cast<size_t>(from) % RING_SIZE]) {
        const uint8_t* source = bytes + from;
        const uint8_t* target = bytes + at;
        if (source[best] != target[best]) continue;
        size_t length = 0;
        while (length < longest && source[length] == target[length]) ++length;
        if (length > best) {
          best = length;
          table.matches.push_back({static_cast<uint16_t>(length), static_cast<uint16_t>(at - from)});
          ++table.counts[index];
          if (length == longest) break;
        }
      }
    }
    previous[at % RING_SIZE] = head[hash];
    head[hash] = static_cast<int64_t>(at);
  }
  return table;
}

}  // namespace codecs::huff_window_encoder

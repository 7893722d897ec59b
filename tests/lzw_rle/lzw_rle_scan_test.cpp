// The replacement scan against its rule taken one entry at a time: the same
// slot, stop and ages for usage patterns that stop early, go full circle,
// wrap past the last index and hold worn-out (0) entries.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/lzw_rle/dictionary.h"
#include "codecs/lzw_rle/state.h"

namespace {

struct Scan {
  uint16_t slot;
  uint16_t scan_pos;
  std::vector<uint8_t> usage;
};

Scan entry_by_entry(std::vector<uint8_t> usage, uint16_t scan_pos) {
  uint16_t best = 257, slot = 0, i = scan_pos;
  uint8_t left;
  do {
    i = i == codecs::LZW_LAST_INDEX ? 1 : static_cast<uint16_t>(i + 1);
    left = usage[i];
    if (left < best) best = left, slot = i;
    usage[i] = --left;
  } while (left != 0 && i != scan_pos);
  return Scan{slot, i, usage};
}

Scan decoder_scan(const std::vector<uint8_t>& usage, uint16_t scan_pos) {
  auto state = std::make_unique<codecs::LzwRleState>();
  std::copy(usage.begin(), usage.end(), state->usage);
  codecs::LzwCoding coding{};
  coding.scan_pos = scan_pos;
  const uint16_t slot = codecs::lzw_replacement_slot(coding, state.get());
  return Scan{slot, coding.scan_pos, std::vector<uint8_t>(state->usage, state->usage + usage.size())};
}

TEST(LzwRleScan, AgesAndPicksAsEntryByEntry) {
  struct Case {
    const char* name;
    uint8_t low, high;  // usage values drawn from low..high
    uint16_t ones;      // entries of usage 1 placed at random (0: none, a full circle)
  };
  const Case cases[] = {
      {"used and new, one 1", 2, 4, 1}, {"full circle", 2, 4, 0},      {"worn-out entries", 0, 4, 0},
      {"high usages", 100, 255, 0},     {"a few ones", 2, 200, 5},    {"all ones", 1, 1, 0},
      {"ones close together", 2, 4, 1500}, {"worn-out and ones close", 0, 3, 1500},
  };
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, static_cast<uint16_t>(seed >> 16); };
  for (const Case& c : cases) {
    for (const uint16_t scan_pos : std::to_array<uint16_t>({1, 2, 100, 7927, 7928, 7934, 7935})) {
      std::vector<uint8_t> usage(codecs::LZW_LAST_INDEX + 1);
      for (uint8_t& u : usage) u = static_cast<uint8_t>(c.low + next() % (c.high - c.low + 1));
      for (uint16_t k = 0; k < c.ones; ++k) usage[1 + next() % codecs::LZW_LAST_INDEX] = 1;
      const Scan expected = entry_by_entry(usage, scan_pos);
      const Scan got = decoder_scan(usage, scan_pos);
      EXPECT_EQ(got.slot, expected.slot) << c.name << " from " << scan_pos;
      EXPECT_EQ(got.scan_pos, expected.scan_pos) << c.name << " from " << scan_pos;
      EXPECT_TRUE(got.usage == expected.usage) << c.name << " from " << scan_pos;
    }
  }
}

// One entry of usage 1 among 2s, at each distance from scan_pos that a word
// of entries can hold, around the wrap and the array's end; and the same
// with a worn-out (0) entry just before it, which becomes the slot instead.
TEST(LzwRleScan, FirstOneAtEveryDistance) {
  for (const uint16_t scan_pos : std::to_array<uint16_t>({1, 40, 7920, 7927, 7929, 7934, 7935})) {
    for (uint16_t distance = 1; distance <= 20; ++distance) {
      for (const bool worn_before : {false, true}) {
        std::vector<uint8_t> usage(codecs::LZW_LAST_INDEX + 1, 2);
        auto entry = [scan_pos](uint16_t ahead) {
          return static_cast<uint16_t>((scan_pos - 1 + ahead) % codecs::LZW_LAST_INDEX + 1);
        };
        usage[entry(distance)] = 1;
        if (worn_before && distance > 1) usage[entry(static_cast<uint16_t>(distance - 1))] = 0;
        const Scan expected = entry_by_entry(usage, scan_pos);
        const Scan got = decoder_scan(usage, scan_pos);
        EXPECT_EQ(got.slot, expected.slot) << scan_pos << " + " << distance << (worn_before ? " worn" : "");
        EXPECT_EQ(got.scan_pos, expected.scan_pos) << scan_pos << " + " << distance;
        EXPECT_TRUE(got.usage == expected.usage) << scan_pos << " + " << distance;
      }
    }
  }
}

}  // namespace

// The host's replacement scan over the usage array eight entries at a time,
// the entry of the lower index in the low byte of a word. Both shortcuts give
// exactly the slot, stop and ages of the scan taken entry by entry. (In the
// DOS program four entries at a time took longer and more bytes.)
#pragma once

#include <stdint.h>

#include "codecs/lzw_rle/state.h"
#include "dos/little_endian.h"

namespace codecs {

using LzwUsageWord = uint64_t;
constexpr LzwUsageWord LZW_EVERY_BYTE = ~static_cast<LzwUsageWord>(0) / 0xFF;
constexpr uint16_t LZW_WORD_ENTRIES = sizeof(LzwUsageWord);
constexpr uint16_t LZW_USAGE_ENTRIES = LZW_LAST_INDEX + 1;

// Bit 7 set in the bytes of `word` below `bound` (at most 128). The lowest
// byte flagged is the first such byte; above it a borrow may flag others.
inline LzwUsageWord lzw_bytes_below(LzwUsageWord word, uint16_t bound) {
  return (word - LZW_EVERY_BYTE * bound) & ~word & (LZW_EVERY_BYTE << 7);
}

// Ages entries from i on, a word at a time, while every usage is at least 2
// (none can end the scan), up to `last` and the end of the array. Returns the
// index of the next entry to look at.
inline uint16_t lzw_age_plain_entries(StatePtr<uint8_t> usage, uint16_t i, uint16_t last) {
  while (i + LZW_WORD_ENTRIES <= LZW_LAST_INDEX && !(i <= last && last < i + LZW_WORD_ENTRIES)) {
    const LzwUsageWord word = dos::le64(&usage[i]);
    if (lzw_bytes_below(word, 2)) break;
    dos::put_le64(&usage[i], word - LZW_EVERY_BYTE);
    i = static_cast<uint16_t>(i + LZW_WORD_ENTRIES);
  }
  return i;
}

// The first entry from `from` to `last` (both included) whose usage is below
// 2, or 0 when there is none.
inline uint16_t lzw_first_worn_entry(StatePtr<const uint8_t> usage, uint16_t from, uint16_t last) {
  uint16_t i = from;
  for (; i <= last && i + LZW_WORD_ENTRIES <= LZW_USAGE_ENTRIES; i = static_cast<uint16_t>(i + LZW_WORD_ENTRIES)) {
    const LzwUsageWord worn = lzw_bytes_below(dos::le64(&usage[i]), 2);
    if (worn) {
      const uint16_t at = static_cast<uint16_t>(i + __builtin_ctzll(worn) / 8);
      return at <= last ? at : 0;
    }
  }
  for (; i <= last; ++i) {
    if (usage[i] < 2) return i;
  }
  return 0;
}

// Takes one from the usage of `count` entries from `from` on, all above 0.
inline void lzw_age_entries(StatePtr<uint8_t> usage, uint16_t from, uint16_t count) {
  for (; count >= LZW_WORD_ENTRIES; count = static_cast<uint16_t>(count - LZW_WORD_ENTRIES)) {
    dos::put_le64(&usage[from], dos::le64(&usage[from]) - LZW_EVERY_BYTE);
    from = static_cast<uint16_t>(from + LZW_WORD_ENTRIES);
  }
  if (count == 0) return;
  if (from + LZW_WORD_ENTRIES <= LZW_USAGE_ENTRIES) {
    const LzwUsageWord ones = LZW_EVERY_BYTE >> (8 * (LZW_WORD_ENTRIES - count));
    dos::put_le64(&usage[from], dos::le64(&usage[from]) - ones);
    return;
  }
  for (; count != 0; --count) --usage[from++];
}

// The scan's usual course: ahead of scan_pos, before any entry below 2, an
// entry of usage 1. It ends the scan and is the slot, for every entry before
// it is higher; each entry passed and that one lose one. Returns the slot, or
// 0 (nothing changed) when the course is another.
inline uint16_t lzw_slot_at_first_one(StatePtr<uint8_t> usage, uint16_t& scan_pos) {
  const uint16_t start = scan_pos == LZW_LAST_INDEX ? 1 : static_cast<uint16_t>(scan_pos + 1);
  const bool wraps = start > scan_pos;
  uint16_t slot = lzw_first_worn_entry(usage, start, wraps ? LZW_LAST_INDEX : scan_pos);
  if (slot == 0 && wraps) slot = lzw_first_worn_entry(usage, 1, scan_pos);
  if (slot == 0 || usage[slot] != 1) return 0;
  if (slot >= start) {
    lzw_age_entries(usage, start, static_cast<uint16_t>(slot - start + 1));
  } else {
    lzw_age_entries(usage, start, static_cast<uint16_t>(LZW_USAGE_ENTRIES - start));
    lzw_age_entries(usage, 1, slot);
  }
  scan_pos = slot;
  return slot;
}

}  // namespace codecs

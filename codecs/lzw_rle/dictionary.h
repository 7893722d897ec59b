// The method 10 dictionary update after a code: the reference history that
// picks the code layout, the width rule, the slot of the new entry (the next
// free index or the rotating replacement scan) and the entry itself. The
// decoder and the encoder both run these rules, so that their dictionaries,
// layouts and widths stay the same code by code.
#pragma once

#include <stdint.h>

#include "codecs/lzw_rle/state.h"
#if !defined(MELDOR_DOS16)
#include "codecs/lzw_rle/usage_words.h"
#endif

namespace codecs {

// The counters that decide layout, width and slots, as working variables
// (the decoder loads them with its others: codecs/lzw_rle/step_vars.h).
struct LzwCoding {
  uint16_t code_width;
  uint16_t width_limit;
  uint16_t selector_mode;
  uint16_t last_index;
  uint16_t scan_pos;
  int16_t phrase_count;
  int16_t history_pos;
};

// last_index at which code_width grows: 2^width, less 256 in the offset layout.
inline uint16_t lzw_width_limit(uint16_t code_width, uint16_t selector_mode) {
  uint16_t limit = static_cast<uint16_t>(1u << code_width);
  return selector_mode ? limit : static_cast<uint16_t>(limit - 256);
}

// The rotating scan of a full dictionary: ages every entry it passes by one
// and stops at the first whose usage was 1, or after a full circle; the slot
// is the first entry seen with the lowest usage. It runs to the end of the
// array, then from 1 to scan_pos. An entry of 2 or more neither stops the
// scan nor, while one below 2 was seen or will be, becomes the slot: it only
// loses one. A circle of such entries ends in a search for the first of the
// lowest, whose place the ageing kept.
inline uint16_t lzw_replacement_slot(LzwCoding& c, StatePtr<LzwRleState> s) {
  StatePtr<uint8_t> usage = s->usage;
#if !defined(MELDOR_DOS16)
  if (const uint16_t quick = lzw_slot_at_first_one(usage, c.scan_pos)) return quick;
#endif
  uint16_t best = 2;  // the lowest usage below 2 seen
  uint16_t slot = 0;
  uint16_t i = c.scan_pos == LZW_LAST_INDEX ? 0 : c.scan_pos;
  uint16_t end = LZW_LAST_INDEX;
  for (;;) {
    while (i != end) {
#if !defined(MELDOR_DOS16)
      i = static_cast<uint16_t>(lzw_age_plain_entries(usage, static_cast<uint16_t>(i + 1), end) - 1);
      if (i == end) break;
#endif
      ++i;
      const uint8_t left = usage[i];
      usage[i] = static_cast<uint8_t>(left - 1);
      if (left < 2) [[unlikely]] {
        if (left < best) {
          best = left;
          slot = i;
        }
        if (left != 0) {
          c.scan_pos = i;
          return slot;
        }
      }
    }
    if (end == c.scan_pos) break;
    i = 0;
    end = c.scan_pos;
  }
  if (slot == 0) {
    uint16_t lowest = 256;
    do {
      i = (i == LZW_LAST_INDEX) ? 1 : static_cast<uint16_t>(i + 1);
      if (usage[i] < lowest) {
        lowest = usage[i];
        slot = i;
      }
    } while (i != c.scan_pos);
  }
  return slot;
}

// Records `code` (a reference when positive) in the history, switches the
// layout when the count of references crosses the threshold, and returns the
// slot for the new entry, growing the width when a new index needs it.
inline uint16_t lzw_take_slot(LzwCoding& c, StatePtr<LzwRleState> s, int16_t code) {
  StatePtr<uint8_t> seen = &s->history[c.history_pos];
  if (*seen) --c.phrase_count;
  *seen = code > 0;
  if (code > 0) ++c.phrase_count;
  if (++c.history_pos == LZW_HISTORY_SIZE) c.history_pos = 0;

  uint16_t selector_mode = c.phrase_count < LZW_OFFSET_THRESHOLD;
  if (selector_mode != c.selector_mode) {
    c.selector_mode = selector_mode;
    c.width_limit = lzw_width_limit(c.code_width, selector_mode);
  }

  if (c.last_index == LZW_LAST_INDEX) return lzw_replacement_slot(c, s);
  ++c.last_index;
  if (c.last_index >= c.width_limit) {
    ++c.code_width;
    c.width_limit = lzw_width_limit(c.code_width, c.selector_mode);
  }
  return c.last_index;
}

inline void lzw_store_entry(StatePtr<LzwRleState> s, uint16_t slot, int16_t prefix, uint8_t suffix) {
  s->prefix[slot] = prefix;
  s->suffix[slot] = suffix;
  s->usage[slot] = LZW_USAGE_NEW;
}

}  // namespace codecs

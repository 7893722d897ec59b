// The expansion of a method 10 code: its string from the last byte to the
// first, through prefix[] and suffix[], each entry on the way marked used.
#pragma once

#include <stdint.h>

#include "codecs/lzw_rle/state.h"

namespace codecs {

// Hands the bytes of `code`'s string to `sink` from its last byte to its
// first, sink(byte) once sink.room() has allowed a dictionary entry's byte;
// false when the sink's room ran out first (a chain too long for the stack:
// damaged data). A link that is not an assigned index (1 to last_index) ends
// the chain: a literal gives its byte, anything above last_index the byte
// 0xFF, as the value 0 would. So no access leaves the arrays and only entries
// of this stream count. No entry links to 0 (its link is the code read
// before its own, and code 0 ends the data), so within the chain only a link
// above last_index is looked for.
template <typename Sink>
inline bool lzw_expand_chain(StatePtr<LzwRleState> s, int16_t code, uint16_t last_index, Sink& sink) {
  const StatePtr<uint8_t> usage = s->usage;
  const StatePtr<const uint8_t> suffix = s->suffix;
  // The link as an unsigned index: the literals (negative) fall above
  // last_index, and it indexes the arrays with no widening per byte.
  uint32_t c = static_cast<uint16_t>(code);
  if (code > 0 && c <= last_index) {
    do {
      if (!sink.room()) return false;
      usage[c] = LZW_USAGE_USED;
      sink(suffix[c]);
      c = static_cast<uint16_t>(s->prefix[c]);
    } while (c <= last_index);
  }
  sink(static_cast<int16_t>(c) > 0 ? 0xFF : static_cast<uint8_t>(~c));
  return true;
}

}  // namespace codecs

// The loop expands each code downwards into a buffer of its own, checks
// the string for an escape on the way, and copies it to the output in
// chunks: no per-byte check of space or escapes on the way out. A string with
// an escape, or without room for its chunks, goes onto out_stack as the
// careful path wants it.
#include "codecs/lzw_rle_fast.h"

#if !defined(MELDOR_DOS16)

#include "codecs/bit_input.h"
#include "codecs/lzw_rle_chain.h"

namespace codecs {
namespace {

// Eight input bytes, the first in the low byte.
inline uint64_t input_eight(const uint8_t* at) {
  uint64_t word;
  __builtin_memcpy(&word, at, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// Writes `word` to the output, its low byte first.
inline void output_eight(OutputPtr<uint8_t> at, uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  __builtin_memcpy(&at[0], &word, sizeof word);
}

// Writes a string downwards, as the chain gives it, and notes escapes. The
// string's first eight bytes are also kept in a word, the first byte lowest,
// so that a short string goes out with no read of the bytes just written.
struct DownwardFill {
  uint8_t* first;
  const uint8_t* full;
  uint64_t head;
  bool escape;

  bool room() const { return first != full; }
  void operator()(uint8_t byte) {
    *--first = byte;
    head = head << 8 | byte;
    escape |= byte == LZW_ESCAPE;
  }
};

inline void copy_chunks(OutputPtr<uint8_t> to, const uint8_t* from, uint16_t length) {
  for (uint16_t done = 0; done < length; done = static_cast<uint16_t>(done + LZW_FAST_CHUNK)) {
    __builtin_memcpy(&to[done], from + done, LZW_FAST_CHUNK);
  }
}

inline uint16_t chunked(uint16_t length) {
  return static_cast<uint16_t>((length + LZW_FAST_CHUNK - 1) & ~(LZW_FAST_CHUNK - 1));
}

}  // namespace

LzwFastEnd lzw_fast_codes(LzwStepVars& vars, StatePtr<LzwRleState> s, LzwCursor& cursor) {
  // The string ends at string_end; a chunk read from its first byte stays in the buffer.
  uint8_t buffer[LZW_STACK_SIZE + LZW_FAST_CHUNK];
  uint8_t* const string_end = buffer + LZW_STACK_SIZE;
  LzwStepVars v = vars;
  const uint8_t* in = cursor.in;
  OutputPtr<uint8_t> out = cursor.out;
  LzwFastEnd end = LZW_FAST_AT_CODE;

  while (cursor.in_end - in >= LZW_FAST_MIN_INPUT && cursor.out_end - out >= LZW_FAST_CHUNK) {
    uint64_t window = input_eight(in) >> v.bit_pos;
    v.code_bits = v.coding.code_width;
    if (v.coding.selector_mode) {
      v.selector = window & 1;
      window >>= 1;
      if (!v.selector) v.code_bits = 8;
    }
    v.code = low_bits(static_cast<uint32_t>(window), v.code_bits);
    const uint16_t used = static_cast<uint16_t>(v.bit_pos + v.code_bits + v.coding.selector_mode);
    in += used >> 3;
    v.bit_pos = used & 7;

    const int16_t code =
        static_cast<int16_t>(v.coding.selector_mode ? (v.selector ? v.code : ~v.code) : v.code - 256);
    if (code == 0) {
      end = LZW_FAST_COMPLETE;
      break;
    }
    if (v.prev_code == 0) v.last_byte = 0;
    DownwardFill fill{string_end, string_end - (LZW_STACK_SIZE - 1), 0, false};
    if (!lzw_expand_chain(s, code, v.coding.last_index, fill)) {
      end = LZW_FAST_COMPLETE;
      break;
    }
    const uint16_t length = static_cast<uint16_t>(string_end - fill.first);
    v.first_byte = *fill.first;
    v.code = static_cast<uint16_t>(code);
    if (fill.escape || chunked(length) > cursor.out_end - out) {
      // out_stack holds the string from its last byte up.
      for (uint16_t i = 0; i < length; ++i) s->out_stack[i] = string_end[-1 - i];
      v.stack_depth = length;
      end = LZW_FAST_IN_STRING;
      break;
    }
    if (length <= sizeof fill.head) {
      output_eight(out, fill.head);
    } else {
      copy_chunks(out, fill.first, length);
    }
    out += length;
    v.last_byte = string_end[-1];
    if (v.prev_code != 0) {
      const uint16_t slot = lzw_take_slot(v.coding, s, code);
      lzw_store_entry(s, slot, v.prev_code, static_cast<uint8_t>(v.first_byte));
    }
    v.prev_code = code;
  }
  vars = v;
  cursor.in = in;
  cursor.out = out;
  return end;
}

}  // namespace codecs

#endif

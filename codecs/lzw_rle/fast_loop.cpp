// The loop expands each code downwards into a buffer of its own, noting
// escapes on the way, and copies a string of plain bytes to the output in
// chunks: no per-byte check of space or escapes on the way out. A string with
// an escape, or with an escape before it, goes through the run-length stage
// where the space cannot run out within it, else onto out_stack as the
// careful path wants it.
#include "codecs/lzw_rle/fast_loop.h"

#if !defined(MELDOR_DOS16)

#include "codecs/bit_input.h"
#include "codecs/lzw_rle/chain.h"
#include "codecs/lzw_rle/code_layout.h"
#include "codecs/lzw_rle/runs.h"
#include "dos/little_endian.h"

namespace codecs {
namespace {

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

// The most output one byte of a string can give: a run of 254 copies.
constexpr uint32_t RUN_SPACE = 254;

inline uint16_t chunked(uint16_t length) {
  return static_cast<uint16_t>((length + LZW_FAST_CHUNK - 1) & ~(LZW_FAST_CHUNK - 1));
}

}  // namespace

LzwFastEnd lzw_fast_codes(LzwStepVars& v, StatePtr<LzwRleState> s, LzwCursor& cursor) {
  // The first code of an entry, which adds no entry, takes the careful path.
  if (v.prev_code == 0) return LZW_FAST_AT_CODE;
  // The string ends at string_end; a chunk read from its first byte stays in the buffer.
  uint8_t buffer[LZW_STACK_SIZE + LZW_FAST_CHUNK];
  uint8_t* const string_end = buffer + LZW_STACK_SIZE;
  // A copy of the variables, which the compiler keeps in registers: the
  // stores through the state and the output could reach the caller's.
  LzwStepVars w = v;
  const uint8_t* in = cursor.in;
  const uint8_t* const in_end = cursor.in + cursor.in_left;
  OutputPtr<uint8_t> out = cursor.out;
  LzwFastEnd end = LZW_FAST_AT_CODE;

  while (in_end - in >= LZW_FAST_MIN_INPUT && cursor.out_end - out >= LZW_FAST_CHUNK) {
    const uint16_t bits = static_cast<uint16_t>(dos::le64(in) >> w.bit_pos);
    const int16_t code = lzw_code_value(bits, w.coding);
    const uint16_t used = static_cast<uint16_t>(w.bit_pos + lzw_code_length(bits, w.coding));
    in += used >> 3;
    w.bit_pos = used & 7;

    if (code == 0) {
      end = LZW_FAST_COMPLETE;
      break;
    }
    DownwardFill fill{string_end, string_end - (LZW_STACK_SIZE - 1), 0, false};
    if (!lzw_expand_chain(s, code, w.coding.last_index, fill)) {
      end = LZW_FAST_COMPLETE;
      break;
    }
    const uint16_t length = static_cast<uint16_t>(string_end - fill.first);
    const uint8_t first_byte = static_cast<uint8_t>(fill.head);
    const bool plain = !fill.escape && !w.escape_pending;
    if (plain && chunked(length) <= cursor.out_end - out) {
      if (length <= sizeof fill.head) {
        dos::put_le64(out, fill.head);
      } else {
        copy_chunks(out, fill.first, length);
      }
      out += length;
      w.last_byte = string_end[-1];
    } else if (!plain && static_cast<uint32_t>(cursor.out_end - out) >= RUN_SPACE * length) {
      // Through the run-length stage: no byte gives more than a run, so the
      // space cannot run out.
      for (const uint8_t* byte = fill.first; byte != string_end; ++byte) {
        lzw_put_string_byte(w, *byte, out, cursor.out_end);
      }
    } else {
      // out_stack holds the string from its last byte up.
      for (uint16_t i = 0; i < length; ++i) s->out_stack[i] = string_end[-1 - i];
      w.stack_depth = length;
      w.first_byte = first_byte;
      w.code = code;
      end = LZW_FAST_IN_STRING;
      break;
    }
    const uint16_t slot = lzw_take_slot(w.coding, s, code);
    lzw_store_entry(s, slot, w.prev_code, first_byte);
    w.prev_code = code;
  }
  v = w;
  cursor.in_left = static_cast<uint16_t>(cursor.in_left - (in - cursor.in));
  cursor.in = in;
  cursor.out = out;
  return end;
}

}  // namespace codecs

#endif

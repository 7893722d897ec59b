// The host's loop: 64-bit bit buffer refilled once per symbol, the next entry
// looked up as soon as the bits before it are used, matches copied eight
// bytes at a time where they do not overlap within a word, from the window
// as from the output.
#include "codecs/huff_window/fast_loop.h"

#if !defined(MELDOR_DOS16)

#include "codecs/huff_window/decode_table.h"
#include "codecs/huff_window/match.h"
#include "codecs/huff_window/distance_code.h"
#include "dos/little_endian.h"

namespace codecs {
namespace {

// Copies 32 bytes of a match from `from` to `to`, or 64 for a longer one
// (the longest is 60), in words: fixed counts rather than a loop whose end
// would be mispredicted. Each word read lies wholly before the word written,
// or in the window; reads past the source stay within the state block or the
// output, writes past the match within the space the main loop keeps.
inline void copy_words(uint8_t* to, const uint8_t* from, uint32_t length) {
  for (uint32_t done = 0; done < 32; done += sizeof(uint64_t)) dos::put_le64(to + done, dos::le64(from + done));
  if (length <= 32) return;
  for (uint32_t done = 32; done < 64; done += sizeof(uint64_t)) dos::put_le64(to + done, dos::le64(from + done));
}

// A match of the byte before it, in words.
inline void repeat_byte(uint8_t* to, uint32_t length) {
  const uint64_t repeated = to[-1] * 0x0101010101010101u;
  for (uint32_t done = 0; done < length; done += sizeof(uint64_t)) dos::put_le64(to + done, repeated);
}

// For every look-ahead, the bits to drop (u's code, plus `extra` bits that
// follow it) in the low byte and u in the high byte: one load where the walk
// takes two in turn.
struct DistanceDecode {
  uint16_t entry[1 << DISTANCE_PEEK_BITS];
};

constexpr DistanceDecode make_distance_decode(uint16_t extra) {
  DistanceDecode decode{};
  for (uint16_t peek = 0; peek < (1 << DISTANCE_PEEK_BITS); ++peek) {
    const uint8_t upper = DISTANCE_PEEK[peek];
    decode.entry[peek] = static_cast<uint16_t>((DISTANCE_CODE_LENGTHS[upper] + extra) | upper << 8);
  }
  return decode;
}

// The code alone, for a position whose extra bits are worked out, and with
// the 7 extra bits that every distance has from 8192 on.
constexpr DistanceDecode DISTANCE_CODE = make_distance_decode(0);
constexpr DistanceDecode DISTANCE_WITH_FULL_EXTRA = make_distance_decode(HUFF_FULL_EXTRA_BITS);

// A refill leaves 56 bits or more, enough for the longest turn: a match (its
// length code, 8 bits of distance code and 7 extra bits) and the look-up of
// the next entry, from bits that the refill loaded too.
static_assert(HUFF_FAST_BITS + DISTANCE_PEEK_BITS + HUFF_FULL_EXTRA_BITS + HUFF_FAST_BITS <= 56,
              "a match and the next look-up are in the buffer");

// The loop, for a step that begins at `start_position`; with FULL_EXTRA, one
// that begins at 8192 or later, where every distance has 7 extra bits.
template <bool FULL_EXTRA>
void decode(const HuffWindowBlock* block, uint8_t* output, uint16_t space, uint32_t start_position,
            HuffCursor& cursor) {
  const HuffFastEntry* const table = block->fast_table;
  const uint8_t* const window_end = block->state.window + HUFF_WINDOW_SIZE;
  const uint8_t* in = cursor.in;
  // A turn may start while a word of input is left, and in the main loop
  // while the longest match fits in words.
  const uint8_t* const in_stop = in + (cursor.in_left - HUFF_FAST_MIN_INPUT);
  uint8_t* out = output + cursor.produced;
  uint8_t* const out_end = output + space;
  auto room = [&] { return static_cast<uint32_t>(out_end - out); };
  uint64_t bits = cursor.bits;
  uint32_t bit_count = cursor.bit_count;
  // The extra distance bits grow with the position up to 8192, and stay 7.
  const uint32_t last_growing_position = HUFF_FULL_EXTRA_FROM - 1;

  // Up to 63 bits: whole bytes that fit on top of those held. The bits
  // already held stay where they are, so an entry looked up before stays
  // valid.
  auto refill = [&] {
    bits |= dos::le64(in) << bit_count;
    in += (63 - bit_count) >> 3;
    bit_count |= 56;
  };
  // Shift counts are taken mod 64: the mask costs nothing.
  auto drop = [&](uint32_t used) {
    bits >>= used & 63;
    bit_count -= used;
  };
  // An entry's code length is its lowest 6 bits, and a shift by the entry
  // itself ignores the rest: no extraction stands before the next look-up.
  auto drop_code = [&](HuffFastEntry code) {
    bits >>= code & 63;
    bit_count -= huff_fast_length(code);
  };
  auto look_up = [&] { return table[bits & (HUFF_FAST_ENTRIES - 1)]; };
  // Drops a length's code and the distance's after it; gives the distance.
  auto read_distance = [&](HuffFastEntry length_code, uint32_t produced) {
    drop_code(length_code);
    const uint16_t peeked = (FULL_EXTRA ? DISTANCE_WITH_FULL_EXTRA : DISTANCE_CODE).entry[bits & 0xFF];
    const uint32_t position = start_position + produced;
    const uint32_t extra = FULL_EXTRA ? HUFF_FULL_EXTRA_BITS
                                      : huff_extra_bits_at(position < last_growing_position ? position
                                                                                            : last_growing_position);
    const uint32_t used = (peeked & 0xFFu) + (FULL_EXTRA ? 0 : extra);
    const uint32_t low = static_cast<uint32_t>(bits >> (used - extra)) & ((1u << extra) - 1);
    drop(used);
    return (static_cast<uint32_t>(peeked >> 8) << extra) + low + 1;
  };

  refill();
  HuffFastEntry entry = look_up();
  while (room() >= HUFF_FAST_MIN_SPACE) {
    // One symbol a turn: a loop that branches once on its kind is faster than
    // one that also guesses how long a run of literals goes on.
    if (huff_fast_is_literal(entry)) {
      drop_code(entry);
      *out++ = huff_fast_literal(entry);
      entry = look_up();
    } else if (huff_fast_is_length(entry)) {
      const uint32_t length = huff_fast_match_length(entry);
      const uint32_t produced = static_cast<uint32_t>(out - output);
      const uint32_t distance = read_distance(entry, produced);
      entry = look_up();
      // Before this step's output the bytes come from the window.
      const uint8_t* const from = (distance <= produced ? output : window_end) + produced - distance;
      if (distance >= sizeof(uint64_t) && (distance <= produced || distance - produced >= length)) {
        copy_words(out, from, length);
      } else if (distance == 1 && produced != 0) {
        repeat_byte(out, length);
      } else {
        huff_copy_match(block->state.window, output, static_cast<uint16_t>(produced), static_cast<uint16_t>(distance),
                        static_cast<uint16_t>(length));
      }
      out += length;
    } else {
      break;  // the end, or a code longer than the table
    }
    if (in > in_stop) break;
    refill();
  }

  // Near the end of the space: one symbol a turn, each only where the step's
  // walk would take it too, leaving room for the next symbol.
  while (in <= in_stop) {
    refill();
    const uint32_t left = room();
    if (huff_fast_is_literal(entry)) {
      if (left < HUFF_FAST_MIN_TAIL) break;
      drop_code(entry);
      *out++ = huff_fast_literal(entry);
    } else if (huff_fast_is_length(entry)) {
      const uint32_t length = huff_fast_match_length(entry);
      if (length >= left) break;
      const uint32_t produced = static_cast<uint32_t>(out - output);
      huff_copy_match(block->state.window, output, static_cast<uint16_t>(produced),
                      static_cast<uint16_t>(read_distance(entry, produced)), static_cast<uint16_t>(length));
      out += length;
    } else {
      break;
    }
    entry = look_up();
  }

  while (bit_count > 16) {
    --in;
    bit_count -= 8;
  }
  cursor.in_left = static_cast<uint16_t>(cursor.in_left - (in - cursor.in));
  cursor.in = in;
  cursor.bits = static_cast<uint16_t>(bits & ((1u << bit_count) - 1));
  cursor.bit_count = static_cast<uint16_t>(bit_count);
  cursor.produced = static_cast<uint16_t>(out - output);
}

}  // namespace

void huff_window_fast(StatePtr<const HuffWindowBlock> block, OutputPtr<uint8_t> output, uint16_t space,
                      uint32_t start_position, HuffCursor& cursor) {
  if (cursor.in_left < HUFF_FAST_MIN_INPUT || static_cast<uint16_t>(space - cursor.produced) < HUFF_FAST_MIN_TAIL) {
    return;
  }
  if (start_position >= HUFF_FULL_EXTRA_FROM) {
    decode<true>(block, output, space, start_position, cursor);
  } else {
    decode<false>(block, output, space, start_position, cursor);
  }
}

}  // namespace codecs

#endif

// The host's loop: 64-bit bit buffer refilled once per turn, the next entry
// looked up as soon as the bits before it are used, up to four literals a
// turn, matches copied eight bytes at a time where they do not overlap within a
// word, from the window as from the output.
#include "codecs/huff_window_fast.h"

#if !defined(MELDOR_DOS16)

#include "codecs/huff_window_fast_entry.h"
#include "codecs/huff_window_match.h"
#include "codecs/huff_window_tables.h"

namespace codecs {
namespace {

inline uint64_t load_word(const uint8_t* at) {
  uint64_t word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

inline void store_word(uint8_t* at, uint64_t word) { __builtin_memcpy(at, &word, sizeof word); }

// Copies whole words from `from` to `to` until `length` bytes are done, the
// first two whatever the length. Each word read lies wholly before the word
// written, or in another block; the last word may write past the match,
// within the space the loop keeps.
inline void copy_words(uint8_t* to, const uint8_t* from, uint32_t length) {
  store_word(to, load_word(from));
  store_word(to + 8, load_word(from + 8));
  for (uint32_t done = 16; done < length; done += sizeof(uint64_t)) store_word(to + done, load_word(from + done));
}

// A match whose source overlaps its own first word, or begins in the window
// and ends in this step's output: byte by byte, one byte repeated in words.
void copy_closely(uint8_t* to, const uint8_t* window_end, uint32_t produced, uint32_t distance, uint32_t length) {
  if (distance > produced) {
    const uint8_t* from = window_end - (distance - produced);
    for (; length != 0 && from != window_end; --length) *to++ = *from++;
  }
  const uint8_t* from = to - distance;
  if (distance == 1) {
    const uint64_t repeated = *from * 0x0101010101010101u;
    for (uint32_t done = 0; done < length; done += sizeof(uint64_t)) store_word(to + done, repeated);
    return;
  }
  while (length--) *to++ = *from++;
}

// u and its code length (in the high byte) for every look-ahead: one load
// where the walk takes two in turn.
struct DistanceDecode {
  uint16_t entry[1 << DISTANCE_PEEK_BITS];
};

constexpr DistanceDecode make_distance_decode() {
  DistanceDecode decode{};
  for (uint16_t peek = 0; peek < (1 << DISTANCE_PEEK_BITS); ++peek) {
    const uint8_t upper = DISTANCE_PEEK[peek];
    decode.entry[peek] = static_cast<uint16_t>(upper | DISTANCE_CODE_LENGTHS[upper] << 8);
  }
  return decode;
}

constexpr DistanceDecode DISTANCE_DECODE = make_distance_decode();

// Literal entries looked up in one turn: a refill leaves 56 bits or more,
// and the entry after them is looked up in the same turn, from the bits
// above those used, all of which the refill loaded.
constexpr uint32_t LITERAL_LOOK_UPS = (64 - HUFF_FAST_BITS) / HUFF_FAST_BITS;
static_assert(LITERAL_LOOK_UPS * HUFF_FAST_BITS <= 56, "the literals of a turn are in the buffer");
// A match: its length code, 8 bits of distance code and 7 extra bits.
static_assert(HUFF_FAST_BITS + DISTANCE_PEEK_BITS + HUFF_FULL_EXTRA_BITS + HUFF_FAST_BITS <= 64,
              "a match and the next look-up are in the buffer");

}  // namespace

void huff_window_fast(StatePtr<const HuffWindowBlock> block, OutputPtr<uint8_t> output, uint16_t space,
                      uint32_t start_position, HuffCursor& cursor) {
  if (cursor.in_left < HUFF_FAST_MIN_INPUT || static_cast<uint16_t>(space - cursor.produced) < HUFF_FAST_MIN_SPACE) {
    return;
  }
  const HuffFastEntry* const table = block->fast_table;
  const uint8_t* const window_end = block->state.window + HUFF_WINDOW_SIZE;
  const uint8_t* in = cursor.in;
  // A turn may start while a word of input and the longest match fit.
  const uint8_t* const in_stop = in + (cursor.in_left - HUFF_FAST_MIN_INPUT);
  uint8_t* out = output + cursor.produced;
  uint8_t* const out_stop = output + (space - HUFF_FAST_MIN_SPACE);
  uint64_t bits = cursor.bits;
  uint32_t bit_count = cursor.bit_count;
  // The extra distance bits grow with the position up to 8192, and stay 7.
  const uint32_t last_growing_position = HUFF_FULL_EXTRA_FROM - 1;

  // Up to 63 bits: whole bytes that fit on top of those held. The bits
  // already held stay where they are, so an entry looked up before stays
  // valid.
  auto refill = [&] {
    bits |= load_word(in) << bit_count;
    in += (63 - bit_count) >> 3;
    bit_count |= 56;
  };
  // Shift counts are taken mod 64: the mask costs nothing.
  auto drop = [&](uint32_t used) {
    bits >>= used & 63;
    bit_count -= used;
  };
  auto look_up = [&] { return table[bits & (HUFF_FAST_ENTRIES - 1)]; };

  refill();
  HuffFastEntry entry = look_up();
  for (;;) {
    if (huff_fast_is_literal(entry)) {
      for (uint32_t turn = 0; turn < LITERAL_LOOK_UPS && huff_fast_is_literal(entry); ++turn) {
        drop(huff_fast_length(entry));
        *out++ = huff_fast_literal(entry);
        entry = look_up();
      }
    } else if (huff_fast_is_length(entry)) {
      drop(huff_fast_length(entry));
      const uint32_t length = huff_fast_match_length(entry);
      const uint16_t peeked = DISTANCE_DECODE.entry[bits & 0xFF];
      const uint32_t produced = static_cast<uint32_t>(out - output);
      const uint32_t position = start_position + produced;
      const uint32_t extra = huff_extra_bits_at(position < last_growing_position ? position : last_growing_position);
      const uint32_t code_bits = peeked >> 8;
      const uint32_t low = static_cast<uint32_t>(bits >> code_bits) & ((1u << extra) - 1);
      drop(code_bits + extra);
      entry = look_up();
      const uint32_t distance = ((peeked & 0xFFu) << extra) + low + 1;
      // Before this step's output the bytes come from the window.
      const uint8_t* const from = (distance <= produced ? output : window_end) + produced - distance;
      if (distance >= sizeof(uint64_t) && (distance <= produced || distance - produced >= length)) {
        copy_words(out, from, length);
      } else {
        copy_closely(out, window_end, produced, distance, length);
      }
      out += length;
    } else {
      break;  // the end, or a code longer than the table
    }
    if (in > in_stop || out > out_stop) break;
    refill();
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

}  // namespace codecs

#endif

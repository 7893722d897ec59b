// The host's loop: 64-bit bit buffer refilled once per turn, the next entry
// looked up as soon as the bits before it are used, up to three literals a
// turn, matches copied eight bytes at a time where they do not overlap within
// a word, from the window as from the output.
#include "codecs/huff_window_fast.h"

#if !defined(MELDOR_DOS16)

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

// Copies whole words from `from` to `to` until `length` bytes are done. Each
// word read lies wholly before the word written, or in another block; the
// last word may write past the match, within the space the loop keeps.
inline void copy_words(uint8_t* to, const uint8_t* from, uint32_t length) {
  for (uint32_t done = 0; done < length; done += sizeof(uint64_t)) store_word(to + done, load_word(from + done));
}

// A match whose source lies in this step's output.
inline void copy_in_output(uint8_t* to, uint32_t distance, uint32_t length) {
  const uint8_t* from = to - distance;
  if (distance >= sizeof(uint64_t)) {
    copy_words(to, from, length);
    return;
  }
  while (length--) *to++ = *from++;
}

// Entry tests: a literal has a symbol below 256, a length one above it.
constexpr uint16_t KIND_MASK = HUFF_FAST_SYMBOL | HUFF_FAST_VALUE_MASK;
inline bool is_literal(uint16_t entry) { return (entry & (HUFF_FAST_SYMBOL | 0x300)) == HUFF_FAST_SYMBOL; }
inline bool is_length(uint16_t entry) { return (entry & KIND_MASK) > (HUFF_FAST_SYMBOL | HUFF_END_SYMBOL); }
inline uint32_t code_length(uint16_t entry) { return (entry >> HUFF_FAST_LENGTH_SHIFT) & 0xF; }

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

}  // namespace

void huff_window_fast(StatePtr<const HuffWindowBlock> block, OutputPtr<uint8_t> output, uint16_t space,
                      uint32_t start_position, HuffCursor& cursor) {
  if (cursor.in_left < HUFF_FAST_MIN_INPUT || static_cast<uint16_t>(space - cursor.produced) < HUFF_FAST_MIN_SPACE) {
    return;
  }
  const uint16_t* const table = block->fast_table;
  const uint8_t* const window_end = block->state.window + HUFF_WINDOW_SIZE;
  const uint8_t* in = cursor.in;
  // A turn may start while a word of input and the longest match fit.
  const uint8_t* const in_stop = in + (cursor.in_left - HUFF_FAST_MIN_INPUT);
  uint8_t* out = output + cursor.produced;
  uint8_t* const out_stop = output + (space - HUFF_FAST_MIN_SPACE);
  uint64_t bits = cursor.bits;
  uint32_t bit_count = cursor.bit_count;

  // Up to 63 bits: whole bytes that fit on top of those held. The bits
  // already held stay where they are, so an entry looked up before stays
  // valid.
  auto refill = [&] {
    bits |= load_word(in) << bit_count;
    in += (63 - bit_count) >> 3;
    bit_count |= 56;
  };
  auto drop = [&](uint32_t used) {
    bits >>= used;
    bit_count -= used;
  };
  auto look_up = [&] { return table[bits & (HUFF_FAST_ENTRIES - 1)]; };

  // A turn uses at most 3 literals of HUFF_FAST_BITS, or a length of as many
  // and a distance of 15 bits, and looks the next entry up: 56 bits suffice.
  refill();
  uint16_t entry = look_up();
  for (;;) {
    if (is_literal(entry)) {
      drop(code_length(entry));
      *out++ = static_cast<uint8_t>(entry);
      entry = look_up();
      if (is_literal(entry)) {
        drop(code_length(entry));
        *out++ = static_cast<uint8_t>(entry);
        entry = look_up();
        if (is_literal(entry)) {
          drop(code_length(entry));
          *out++ = static_cast<uint8_t>(entry);
          entry = look_up();
        }
      }
    } else if (is_length(entry)) {
      drop(code_length(entry));
      const uint32_t length = (entry & HUFF_FAST_VALUE_MASK) - HUFF_LENGTH_BIAS;
      const uint16_t peeked = DISTANCE_DECODE.entry[bits & 0xFF];
      const uint32_t upper = peeked & 0xFF;
      drop(peeked >> 8);
      const uint32_t produced = static_cast<uint32_t>(out - output);
      const uint32_t extra = huff_extra_bits_at(start_position + produced);
      const uint32_t distance = (upper << extra) + static_cast<uint32_t>(bits & ((1u << extra) - 1)) + 1;
      drop(extra);
      entry = look_up();
      if (distance <= produced) {
        copy_in_output(out, distance, length);
      } else {
        // From the window first: the bytes before this step's output.
        const uint32_t from_window = distance - produced;
        if (from_window >= length) {
          copy_words(out, window_end - from_window, length);
        } else {
          copy_words(out, window_end - from_window, from_window);
          copy_in_output(out + from_window, distance, length - from_window);
        }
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

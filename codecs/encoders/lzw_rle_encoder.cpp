// Method 10 encoder: a flexible parse over the run-length layer's bytes,
// running the decoder's own dictionary rules after every code so that
// layouts, widths, replacements and usage counters match code by code.
#include <array>
#include <cassert>
#include <memory>

#include "codecs/encoders/bit_writer.h"
#include "codecs/encoders/encoders.h"
#include "codecs/encoders/lzw_rle_encoder_runs.h"
#include "codecs/lzw_rle/lzw_rle.h"
#include "codecs/lzw_rle/dictionary.h"
#include "codecs/lzw_rle/state.h"
#include "codecs/lzw_rle/step_vars.h"

namespace codecs {
namespace {

// Sends a code value in the layout and width the decoder expects next.
void put_code(BitWriter& bits, const LzwCoding& coding, int16_t code) {
  if (coding.selector_mode && code < 0) {
    bits.put(static_cast<uint32_t>(static_cast<uint8_t>(~code)) << 1, 9);
  } else if (coding.selector_mode) {
    assert(code < (1 << coding.code_width));
    bits.put(static_cast<uint32_t>(code) << 1 | 1, coding.code_width + 1);
  } else {
    assert(code + 256 < (1 << coding.code_width));
    bits.put(static_cast<uint32_t>(code + 256), coding.code_width);
  }
}

// The decoder's dictionary plus a hash index over the (prefix, suffix) pair
// of every assigned entry, kept in step with every store and replacement.
class Dictionary {
 public:
  Dictionary() : state_(std::make_unique<LzwRleState>()) {
    lzw_rle_init(state_.get());
    LzwStepVars start;
    lzw_load_vars(start, state_.get());
    coding_ = start.coding;
  }

  const LzwCoding& coding() const { return coding_; }

  // The codes of the strings in the dictionary that `bytes` begins with,
  // shortest first: path[0] the literal of its first byte, path[k] the entry
  // of its first k + 1 bytes. Returns how many there are (`count` at most, at
  // least 1); `path` may be null when only that number is wanted.
  size_t prefixes(const uint8_t* bytes, size_t count, int16_t* path) const {
    int16_t code = static_cast<int16_t>(~bytes[0]);
    size_t length = 1;
    for (;; ++length) {
      if (path != nullptr) path[length - 1] = code;
      if (length == count) break;
      const uint16_t next = child(code, bytes[length]);
      if (next == 0) break;
      code = static_cast<int16_t>(next);
    }
    return length;
  }

  // What the decoder does to an entry on the chain of an expanded code.
  void mark_used(uint16_t index) { state_->usage[index] = LZW_USAGE_USED; }

  // The update after every code but the first. An entry whose prefix chain
  // comes to lead back to itself is reachable from no literal and so is never sent.
  void add(int16_t prev_code, int16_t code, uint8_t first_byte) {
    bool replacing = coding_.last_index == LZW_LAST_INDEX;
    uint16_t slot = lzw_take_slot(coding_, state_.get(), code);
    if (replacing) unlink(slot);
    lzw_store_entry(state_.get(), slot, prev_code, first_byte);
    uint16_t& head = heads_[bucket(prev_code, first_byte)];
    next_[slot] = head;
    head = slot;
  }

 private:
  static constexpr unsigned BUCKET_BITS = 13;

  // The entry that extends the string of `code` by `byte`, or 0.
  uint16_t child(int16_t code, uint8_t byte) const {
    for (uint16_t i = heads_[bucket(code, byte)]; i != 0; i = next_[i]) {
      if (state_->prefix[i] == code && state_->suffix[i] == byte) return i;
    }
    return 0;
  }

  static uint32_t bucket(int16_t code, uint8_t byte) {
    uint32_t pair = static_cast<uint32_t>(code + 256) << 8 | byte;
    return (pair * 2654435761u) >> (32 - BUCKET_BITS);
  }

  void unlink(uint16_t slot) {
    uint16_t* link = &heads_[bucket(state_->prefix[slot], state_->suffix[slot])];
    while (*link != slot) link = &next_[*link];
    *link = next_[slot];
  }

  std::unique_ptr<LzwRleState> state_;
  LzwCoding coding_;
  std::array<uint16_t, 1u << BUCKET_BITS> heads_{};
  std::array<uint16_t, LZW_LAST_INDEX + 1> next_{};
};

// A code one byte shorter than the longest one makes the entry that follows
// it a copy of one the dictionary holds (the longest code's string): a
// wasted entry, worth it only when the code after the shorter one reaches
// this many bytes further than the code after the longest one.
constexpr size_t SHORTER_CODE_GAIN = 3;

// How many of the `longest` bytes at `pos` that the dictionary holds as one
// string the next code takes.
size_t flexible_length(const Dictionary& dictionary, const uint8_t* bytes, size_t pos, size_t end, size_t longest) {
  if (longest == 1 || pos + longest == end) return longest;
  auto reach = [&](size_t length) { return length + dictionary.prefixes(bytes + pos + length, end - pos - length, nullptr); };
  return reach(longest - 1) >= reach(longest) + SHORTER_CODE_GAIN ? longest - 1 : longest;
}

}  // namespace

std::vector<uint8_t> lzw_rle_encode(const uint8_t* data, size_t size) {
  // A code and the one after it take at most two strings of the dictionary,
  // none longer than the decoder's stack.
  constexpr size_t LOOKAHEAD = 2 * size_t{LZW_STACK_SIZE} + 1;
  RunLayer layer(data, size);
  Dictionary dictionary;
  BitWriter bits;
  std::vector<int16_t> path(LZW_STACK_SIZE);
  int16_t prev_code = 0;
  for (size_t pos = 0;;) {
    const std::span<const uint8_t> ahead = layer.from(pos, LOOKAHEAD);
    if (ahead.empty()) break;
    const size_t longest = dictionary.prefixes(ahead.data(), ahead.size(), path.data());
    const size_t length = flexible_length(dictionary, ahead.data(), 0, ahead.size(), longest);
    const int16_t code = path[length - 1];
    for (size_t k = 1; k < length; ++k) dictionary.mark_used(static_cast<uint16_t>(path[k]));
    put_code(bits, dictionary.coding(), code);
    if (prev_code != 0) dictionary.add(prev_code, code, ahead[0]);
    prev_code = code;
    pos += length;
  }
  put_code(bits, dictionary.coding(), 0);
  return bits.finish();
}

}  // namespace codecs

// The literals and matches chosen for a method 11 stream, kept compactly:
// one 32-bit record per match, holding the number of literals before it, so
// that a parse of the whole file takes at most 4 bytes per 3 input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/encoders/huff_window_encoder_model.h"

namespace codecs::huff_window_encoder {

// Literals, then a match of `length` bytes (0: none) at `distance`.
struct TokenRun {
  unsigned literals;
  unsigned length;
  unsigned distance;
};

class TokenList {
 public:
  void add_literal() {
    if (++pending_literals_ == MAX_LITERALS) flush_literals();
  }
  void add_match(unsigned length, unsigned distance) {
    records_.push_back(pending_literals_ << LITERALS_SHIFT | (length - MIN_MATCH + 1) << LENGTH_SHIFT | (distance - 1));
    pending_literals_ = 0;
  }
  // Ends the list with the literals after the last match.
  void finish() {
    if (pending_literals_ != 0) flush_literals();
  }

  size_t size() const { return records_.size(); }
  TokenRun operator[](size_t i) const {
    const uint32_t record = records_[i];
    const unsigned length_code = record >> LENGTH_SHIFT & LENGTH_MASK;
    return TokenRun{record >> LITERALS_SHIFT, length_code == 0 ? 0 : length_code + MIN_MATCH - 1,
                    (record & DISTANCE_MASK) + 1};
  }

 private:
  static constexpr unsigned LENGTH_SHIFT = 13;
  static constexpr unsigned LITERALS_SHIFT = 19;
  static constexpr uint32_t DISTANCE_MASK = (1u << LENGTH_SHIFT) - 1;
  static constexpr uint32_t LENGTH_MASK = (1u << (LITERALS_SHIFT - LENGTH_SHIFT)) - 1;
  static constexpr uint32_t MAX_LITERALS = (1u << (32 - LITERALS_SHIFT)) - 1;

  void flush_literals() {
    records_.push_back(pending_literals_ << LITERALS_SHIFT);
    pending_literals_ = 0;
  }

  std::vector<uint32_t> records_;
  uint32_t pending_literals_ = 0;
};

// Calls on_literal(at) and on_match(at, length, distance) in stream order.
template <typename OnLiteral, typename OnMatch>
void for_each_token(const TokenList& tokens, OnLiteral on_literal, OnMatch on_match) {
  size_t at = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TokenRun run = tokens[i];
    for (size_t end = at + run.literals; at < end; ++at) on_literal(at);
    if (run.length != 0) {
      on_match(at, run.length, run.distance);
      at += run.length;
    }
  }
}

}  // namespace codecs::huff_window_encoder

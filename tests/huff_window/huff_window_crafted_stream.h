// Streams for chosen literals and matches, with the bytes they stand for.
#pragma once

#include <cstdint>
#include <vector>

namespace huff_window_test {

struct Piece {
  uint16_t length;    // 1 for a literal
  uint16_t distance;  // 0 for a literal
  uint8_t literal;
};

inline Piece literal(uint8_t byte) { return Piece{1, 0, byte}; }
inline Piece match(uint16_t length, uint16_t distance) { return Piece{length, distance, 0}; }
std::vector<Piece> literals(const std::vector<uint8_t>& bytes);

struct Crafted {
  std::vector<uint8_t> data;    // the pieces expanded after 8,192 spaces of history
  std::vector<uint8_t> stream;  // a stream of exactly these pieces
};

Crafted craft(const std::vector<Piece>& pieces);

}  // namespace huff_window_test

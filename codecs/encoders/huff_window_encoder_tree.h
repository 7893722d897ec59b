// The code tree of a method 11 stream: built from symbol frequencies, laid
// out as the table the stream starts with.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codecs/encoders/huff_window_encoder_model.h"

namespace codecs::huff_window_encoder {

using Frequencies = std::array<uint64_t, SYMBOL_COUNT>;

struct CodeTree {
  std::vector<uint16_t> fields;              // the table as sent; the root pair comes last
  unsigned width = 1;                        // bits per field: the fewest that hold every field
  std::array<uint64_t, SYMBOL_COUNT> codes;  // each symbol's path, first bit in bit 0
  std::array<uint8_t, SYMBOL_COUNT> lengths; // path lengths; 0 for symbols not in the tree
};

// A tree of least total cost for the frequencies, over the symbols that
// occur (at least two leaves: symbols that do not occur are added to make up
// the number).
CodeTree build_code_tree(const Frequencies& frequencies);

}  // namespace codecs::huff_window_encoder

// Writing a method 11 stream for a chosen sequence of literals and matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/encoders/huff_window_encoder_model.h"
#include "codecs/encoders/huff_window_encoder_tokens.h"
#include "codecs/encoders/huff_window_encoder_tree.h"

namespace codecs::huff_window_encoder {

// How often each symbol occurs when `tokens` code `data` (end symbol included).
Frequencies count_symbols(const uint8_t* data, const TokenList& tokens);

// Bits of the stream: header, table, symbols and distances, before padding.
uint64_t stream_bits(const uint8_t* data, const TokenList& tokens, const CodeTree& tree);

// The stream: table count, width, table, the tokens and the end symbol, with
// zero bits filling the last byte.
std::vector<uint8_t> write_stream(const uint8_t* data, const TokenList& tokens, const CodeTree& tree);

}  // namespace codecs::huff_window_encoder

#include "huff_window_crafted_stream.h"

#include "codecs/encoders/huff_window_encoder_stream.h"

namespace huff_window_test {

using codecs::huff_window_encoder::TokenList;

std::vector<Piece> literals(const std::vector<uint8_t>& bytes) {
  std::vector<Piece> pieces;
  for (uint8_t byte : bytes) pieces.push_back(literal(byte));
  return pieces;
}

Crafted craft(const std::vector<Piece>& pieces) {
  std::vector<uint8_t> history(codecs::HUFF_WINDOW_SIZE, 0x20);
  TokenList tokens;
  for (const Piece& piece : pieces) {
    if (piece.distance == 0) {
      history.push_back(piece.literal);
      tokens.add_literal();
    } else {
      for (uint16_t i = 0; i < piece.length; ++i) history.push_back(history[history.size() - piece.distance]);
      tokens.add_match(piece.length, piece.distance);
    }
  }
  tokens.finish();
  Crafted crafted;
  crafted.data.assign(history.begin() + codecs::HUFF_WINDOW_SIZE, history.end());
  const uint8_t* data = crafted.data.data();
  auto tree = codecs::huff_window_encoder::build_code_tree(codecs::huff_window_encoder::count_symbols(data, tokens));
  crafted.stream = codecs::huff_window_encoder::write_stream(data, tokens, tree);
  return crafted;
}

}  // namespace huff_window_test

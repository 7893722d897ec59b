#include "codecs/decoder_block.h"

#include "codecs/huff_window/state.h"
#include "codecs/lzw_rle/state.h"

namespace codecs {

namespace {

constexpr uint32_t LZW_RLE_BYTES = sizeof(LzwRleState);
constexpr uint32_t HUFF_WINDOW_BYTES = sizeof(HuffWindowBlock);
constexpr uint32_t BLOCK_BYTES = LZW_RLE_BYTES > HUFF_WINDOW_BYTES ? LZW_RLE_BYTES : HUFF_WINDOW_BYTES;
// The decoders reach the block through one segment, by 16-bit offsets.
static_assert(BLOCK_BYTES <= 0xFFFF, "the block fits one segment");

}  // namespace

uint16_t decoder_block_size() { return static_cast<uint16_t>(BLOCK_BYTES); }

}  // namespace codecs

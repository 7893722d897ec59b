// Method 10: LZW with code widths from 1 to 13 bits, two code layouts,
// usage-based replacement, and a 0x90 run-length layer on its output.
#pragma once

#include <stdint.h>

#include "codecs/decoder_step.h"

namespace codecs {

constexpr uint16_t LZW_LAST_INDEX = 7935;
constexpr uint16_t LZW_STACK_SIZE = 7936;
constexpr uint16_t LZW_HISTORY_SIZE = 500;
constexpr uint16_t LZW_OFFSET_THRESHOLD = 375;
constexpr uint8_t LZW_ESCAPE = 0x90;
constexpr uint8_t LZW_USAGE_NEW = 2;
constexpr uint8_t LZW_USAGE_USED = 4;

struct LzwRleState;  // defined in codecs/lzw_rle/state.h

void lzw_rle_init(dos::FarPtr<LzwRleState> state);
uint16_t lzw_rle_step(dos::FarPtr<const uint8_t> input, uint16_t* input_count, dos::FarPtr<uint8_t> output,
                      uint16_t* output_count, dos::FarPtr<LzwRleState> state, uint16_t final);

}  // namespace codecs

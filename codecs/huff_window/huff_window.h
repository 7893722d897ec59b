// Method 11: a code tree sent with the data, match lengths 3 to 60 and
// distances up to 8192 bytes with position-dependent extra bits.
#pragma once

#include <stdint.h>

#include "codecs/decoder_step.h"

namespace codecs {

constexpr uint16_t HUFF_WINDOW_SIZE = 8192;
constexpr uint16_t HUFF_MAX_TABLE_WORDS = 629;
constexpr uint16_t HUFF_START_POSITION = 60;
constexpr uint16_t HUFF_END_SYMBOL = 256;
constexpr uint16_t HUFF_LENGTH_BIAS = 254;
constexpr uint16_t HUFF_MIN_STEP_SPACE = 61;

struct HuffWindowState;  // defined in codecs/huff_window/state.h

// The state block is a HuffWindowBlock: the record and the decode table.
void huff_window_init(dos::FarPtr<HuffWindowState> state);
uint16_t huff_window_step(dos::FarPtr<const uint8_t> input, uint16_t* input_count, dos::FarPtr<uint8_t> output,
                          uint16_t* output_count, dos::FarPtr<HuffWindowState> state, uint16_t final);

}  // namespace codecs

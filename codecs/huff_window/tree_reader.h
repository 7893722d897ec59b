// Reading the code table at the start of a method 11 stream (resume points 0 to 3).
#pragma once

#include <stdint.h>

#include "codecs/huff_window/state.h"

namespace codecs {

enum HuffTableOutcome : uint8_t {
  HUFF_TABLE_STOPPED,      // the input ran out inside the table; the state holds the progress
  HUFF_TABLE_ENDS_ENTRY,   // a count, width or field the decoder refuses: nothing can be expanded
  HUFF_TABLE_COMPLETE,     // the table is converted, the window filled and the bits after it loaded
};

// Goes on reading the table from `input` (`available` bytes); `taken` gets the
// bytes consumed. On HUFF_TABLE_COMPLETE the state is at HUFF_AFTER_LITERAL,
// ready for the first walk.
HuffTableOutcome huff_window_read_table(StatePtr<HuffWindowState> state, dos::FarPtr<const uint8_t> input,
                                        uint16_t available, uint16_t* taken);

}  // namespace codecs

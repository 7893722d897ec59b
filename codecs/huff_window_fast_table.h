// Building the method 11 decode table from the code table.
#pragma once

#include "codecs/huff_window_state.h"

namespace codecs {

// Fills block->fast_table from the converted code table in block->state.
void huff_window_build_fast_table(StatePtr<HuffWindowBlock> block);

}  // namespace codecs

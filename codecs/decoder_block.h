// The one state block the extractor sets apart for the decoders: each
// entry's decoder takes it over in turn, method 10 as its state, method 11
// as its state and decode table.
#pragma once

#include <stdint.h>

namespace codecs {

// The bytes of the block: as many as the larger of the two needs.
uint16_t decoder_block_size();

}  // namespace codecs

// The read-decode-write loop of one entry's data, and its progress bar.
#pragma once

#include <stdint.h>

#include "codecs/decoder_step.h"
#include "dos/far_pointer.h"

namespace sfx {

constexpr uint16_t PROGRESS_CELLS = 10;
// The output buffer is written out once this little of it is free, so that
// every step is offered at least the contract's least.
constexpr uint16_t OUTPUT_FLUSH_MARGIN = codecs::STEP_MIN_OFFER - 1;
constexpr uint16_t MAX_STEP_OUTPUT = codecs::STEP_MAX_OFFER;

// 1 when the data was expanded, its CRC matched and all of it was written.
uint8_t expand_entry_data();

// Writes `pending` bytes from `source` to the output file: 0, or the DOS
// error code (ERROR_SHORT_WRITE when DOS wrote fewer bytes than asked).
uint16_t flush_output(dos::FarPtr<const uint8_t> source, uint16_t pending);

void draw_progress(uint16_t& cells_drawn, uint16_t cells, uint32_t total, uint32_t done);

}  // namespace sfx

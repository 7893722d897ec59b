// Start-up, command line, memory and the archive pass.
#pragma once

#include <stdint.h>

#include "codecs/decoder_step.h"
#include "dos/far_pointer.h"
#include "sfx/context.h"

namespace sfx {

constexpr uint16_t PROGRAM_BLOCK_PARAGRAPHS = 1024;
constexpr uint16_t BUFFER_RESERVE_PARAGRAPHS = 375;  // left free after each buffer
constexpr uint16_t BUFFER_MIN_PARAGRAPHS = 64;       // 1,024 bytes
constexpr uint16_t BUFFER_MAX_PARAGRAPHS = codecs::STEP_MAX_BLOCK / 16;
constexpr uint16_t BUFFER_GRANULE_PARAGRAPHS = 32;   // 512 bytes

struct BufferBlock {
  uint16_t size;  // bytes; 0 when the block could not be had (already reported)
  uint16_t segment;
};

[[noreturn]] void sfx_main();

// Fills the option flags and `destination` from the command tail. Returns
// false, after saying why, when the destination does not fit its buffer.
bool parse_command_tail(char* destination);

void run_archive(const char* destination);
// The decoder state block, the input buffer and the output buffer, in this
// order; false when memory runs short (reported).
bool allocate_run_memory();
BufferBlock allocate_buffer(uint16_t divisor);
dos::FarPtr<const char> own_file_name();

}  // namespace sfx

#include "sfx/entry_header_reader.h"

#include "dos/services.h"
#include "sfx/context.h"
#include "sfx/file_access.h"

namespace sfx {

namespace {

uint8_t* header_bytes() { return reinterpret_cast<uint8_t*>(&ctx.header); }

// Reads `count` bytes into the header from byte `first` on. False after a
// DOS error, which has been reported.
bool read_into_header(uint16_t first, uint16_t count) {
  return read_reported(ctx.entry_handle, header_bytes() + first, count) != READ_FAILED;
}

// Reads the file from `position` on into the input buffer (free between
// extractions); false after a DOS error (reported). `got` is 0 at the end.
bool read_scan_block(uint32_t position, uint16_t* got) {
  dos::seek(ctx.entry_handle, position, dos::SEEK_FROM_START);
  *got = read_reported(ctx.entry_handle, dos::far_pointer(ctx.input_seg), ctx.input_size);
  return *got != READ_FAILED;
}

}  // namespace

// The file is searched a buffer at a time; a candidate too close to the end
// of a full buffer starts the next one, so that its 28 bytes are at hand,
// and one near the end of the file keeps the clear pattern where the file
// ends.
bool scan_for_valid_header() {
  uint32_t position = ctx.resume_pos;
  for (;;) {
    uint16_t got;
    if (!read_scan_block(position, &got)) return false;
    if (got == 0) return false;
    const dos::SegPtr<const uint8_t, dos::GS> block = dos::bind<dos::GS>(dos::far_pointer(ctx.input_seg));
    const bool at_end = got < ctx.input_size;
    uint16_t at = 0;
    for (;; ++at) {
      while (at < got && block[at] != ENTRY_MARKER) ++at;
      if (at == got) break;
      uint16_t following = static_cast<uint16_t>(got - at - 1);
      if (following >= ENTRY_HEADER_SIZE - 1) {
        following = ENTRY_HEADER_SIZE - 1;
      } else if (!at_end) {
        break;  // read on from this candidate
      }
      // Every candidate tried leaves its position and bytes, as the last
      // one does when the file ends: the record area is found from there.
      ctx.resume_pos = position + at + 1;
      clear_header();
      uint8_t* bytes = header_bytes();
      bytes[0] = ENTRY_MARKER;
      for (uint16_t i = 0; i < following; ++i) bytes[1 + i] = block[at + 1 + i];
      if (header_is_valid(ctx.header)) {
        dos::seek(ctx.entry_handle, ctx.resume_pos + following, dos::SEEK_FROM_START);
        return true;
      }
    }
    if (at_end && at == got) return false;
    position += at;
  }
}

void clear_header() {
  uint8_t* bytes = header_bytes();
  bytes[0] = 0x00;
  for (uint16_t i = 1; i < ENTRY_HEADER_SIZE; ++i) bytes[i] = 0xFF;
}

bool read_header_here() {
  ctx.resume_pos = dos::seek(ctx.entry_handle, 0, dos::SEEK_FROM_CURRENT).position + 1;
  clear_header();
  return read_into_header(0, ENTRY_HEADER_SIZE);
}

}  // namespace sfx

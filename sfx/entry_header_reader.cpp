#include "sfx/entry_header_reader.h"

#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"

namespace sfx {

namespace {

uint8_t* header_bytes() { return reinterpret_cast<uint8_t*>(&ctx.header); }

// Reads `count` bytes into the header from byte `first` on. False after a
// DOS error, which has been reported.
bool read_into_header(uint16_t first, uint16_t count) {
  const dos::Result got = dos::read_file(ctx.entry_handle, header_bytes() + first, count);
  if (got.failed) {
    report_dos_error(got.value);
    return false;
  }
  return true;
}

// Scans from resume_pos for the next 0x1A that starts a valid header and
// leaves that header in ctx.header. False at the end of the file or after a
// DOS error (reported).
bool scan_for_valid_header() {
  dos::seek(ctx.entry_handle, ctx.resume_pos, dos::SEEK_FROM_START);
  for (;;) {
    uint8_t byte;
    const dos::Result got = dos::read_file(ctx.entry_handle, &byte, 1);
    if (got.failed) {
      report_dos_error(got.value);
      return false;
    }
    if (got.value == 0) return false;
    if (byte != ENTRY_MARKER) continue;
    ctx.resume_pos = dos::seek(ctx.entry_handle, 0, dos::SEEK_FROM_CURRENT).position;
    clear_header();
    ctx.header.marker = ENTRY_MARKER;
    if (!read_into_header(1, ENTRY_HEADER_SIZE - 1)) return false;
    if (header_is_valid(ctx.header)) return true;
    dos::seek(ctx.entry_handle, ctx.resume_pos, dos::SEEK_FROM_START);
  }
}

}  // namespace

void clear_header() {
  uint8_t* bytes = header_bytes();
  bytes[0] = 0x00;
  for (uint16_t i = 1; i < ENTRY_HEADER_SIZE; ++i) bytes[i] = 0xFF;
}

bool read_entry_header() {
  ctx.resume_pos = dos::seek(ctx.entry_handle, 0, dos::SEEK_FROM_CURRENT).position + 1;
  clear_header();
  if (!read_into_header(0, ENTRY_HEADER_SIZE)) return false;
  if (header_is_valid(ctx.header)) return ctx.header.method != METHOD_END;

  if (!ctx.quiet) console_write_line("Warning!  Encountered bad archive header!");
  const uint32_t scan_start = ctx.resume_pos;
  if (!scan_for_valid_header()) return false;
  if (!ctx.quiet) {
    console_write("Skipped ");
    console_write_decimal(ctx.resume_pos - scan_start);
    console_write_line(" bytes.");
  }
  return ctx.header.method != METHOD_END;
}

}  // namespace sfx

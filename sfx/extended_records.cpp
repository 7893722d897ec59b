#include "sfx/extended_records.h"

#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"

namespace sfx {

namespace {

constexpr uint16_t STORED_PATH_LIMIT = STORED_PATH_SIZE - 1;

uint32_t record_position() { return dos::seek(ctx.record_handle, 0, dos::SEEK_FROM_CURRENT).position; }

uint16_t record_entry() { return le16(ctx.record.entry); }

uint8_t* record_bytes() { return reinterpret_cast<uint8_t*>(&ctx.record); }

// Moves record_handle forward over `count` bytes. A count that would carry
// the position past 4 GB (damage) lies beyond the end of any file: the handle
// goes to the end, so the area ends there and the walk never goes backwards.
void skip_record_data(uint32_t count) {
  const uint32_t here = record_position();
  if (here + count < here) {
    dos::seek(ctx.record_handle, 0, dos::SEEK_FROM_END);
  } else {
    dos::seek(ctx.record_handle, here + count, dos::SEEK_FROM_START);
  }
}

// Reads `count` bytes of the record area; the number read, or READ_FAILED
// after a DOS error, which has been reported.
uint16_t read_record_bytes(dos::FarPtr<uint8_t> buffer, uint16_t count) {
  return read_reported(ctx.record_handle, buffer, count);
}

// Scans from resume_pos for the next record marker with seven bytes after it
// and takes them as the rest of the header. False when the file ends first or
// a DOS error occurs.
bool resynchronise_record() {
  report_bad_header();
  const uint32_t scan_start = ctx.resume_pos;
  dos::seek(ctx.record_handle, ctx.resume_pos, dos::SEEK_FROM_START);
  uint8_t byte = 0;
  while (byte != RECORD_MARKER) {
    if (read_record_bytes(&byte, 1) != 1) return false;
  }
  ctx.resume_pos = record_position();
  ctx.record.marker = RECORD_MARKER;
  uint8_t* rest = record_bytes() + 1;
  if (read_record_bytes(rest, RECORD_HEADER_SIZE - 1) != RECORD_HEADER_SIZE - 1) return false;
  report_skipped(ctx.resume_pos - scan_start);
  return true;
}

// Writes the comment in ctx.record piece by piece through the input buffer.
// False after a DOS error.
bool show_comment() {
  dos::FarPtr<char> piece = dos::far_cast<char>(dos::far_pointer(ctx.input_seg));
  for (;;) {
    const uint32_t left = le32(ctx.record.length);
    uint16_t size;
    if (left >> 16) {
      size = static_cast<uint16_t>(ctx.input_size - 1);
    } else if (left == 0) {
      break;
    } else {
      size = left < ctx.input_size ? static_cast<uint16_t>(left) : static_cast<uint16_t>(ctx.input_size - 1);
    }
    const uint16_t got = read_record_bytes(dos::far_cast<uint8_t>(piece), size);
    if (got == READ_FAILED) return false;
    if (got == 0) break;
    piece[got] = 0;
    put_le32(ctx.record.length, left - got);
    console_write_far(piece);
  }
  console_write(LINE_END);
  return true;
}

// Reads the path in ctx.record into stored_path (at most 79 bytes) and skips
// the rest of a longer path. False after a DOS error.
bool store_path() {
  const uint32_t length = le32(ctx.record.length);
  const uint16_t wanted = length < STORED_PATH_LIMIT ? static_cast<uint16_t>(length) : STORED_PATH_LIMIT;
  const uint16_t got = read_record_bytes(reinterpret_cast<uint8_t*>(ctx.stored_path), wanted);
  if (got == READ_FAILED) return false;
  ctx.stored_path[got] = 0;
  if (length > wanted) skip_record_data(length - wanted);
  return true;
}

// True when a record of type 1 or 2 stands in ctx.record.
bool find_applicable_record() {
  for (;;) {
    ctx.resume_pos = record_position() + 1;
    if (read_record_bytes(record_bytes(), RECORD_HEADER_SIZE) != RECORD_HEADER_SIZE) return false;
    if (ctx.record.marker != RECORD_MARKER && !resynchronise_record()) return false;
    if (ctx.record.type == RECORD_END) return false;
    if (ctx.record.type == RECORD_COMMENT || ctx.record.type == RECORD_PATH) return true;
    skip_record_data(le32(ctx.record.length));
  }
}

}  // namespace

void read_record_header() {
  if (!find_applicable_record()) put_le16(ctx.record.entry, NO_RECORD);
}

void apply_entry_records() {
  while (record_entry() == ctx.entry_number && ctx.entry_number != NO_RECORD) {
    if (ctx.record.type == RECORD_COMMENT) {
      if (!show_comment()) break;
      if (record_entry() == 0 && !opt_no_pause) {
        console_write("Continue?");
        if (!ask_yes_no()) dos::exit_process(EXIT_CLEAN);
      }
    } else if (!store_path()) {
      break;
    }
    read_record_header();
  }
  ++ctx.entry_number;
}

}  // namespace sfx

#include "sfx/extended_records.h"

#include "dos/run_state.h"
#include "dos/services.h"
#include "sfx/file_access.h"

namespace sfx {

namespace {

constexpr uint16_t STORED_PATH_LIMIT = STORED_PATH_SIZE - 1;

uint32_t record_position() { return dos::seek(ctx.record_handle, 0, dos::SEEK_FROM_CURRENT).position; }

uint8_t* record_bytes() { return reinterpret_cast<uint8_t*>(&ctx.record); }

// The size of the archive's file: no record's data lies beyond it.
MELDOR_RUN_STATE uint32_t file_end;

// Reads `count` bytes of the record area; the number read, or READ_FAILED
// after a DOS error, which has been reported.
uint16_t read_record_bytes(dos::FarPtr<uint8_t> buffer, uint16_t count) {
  return read_reported(ctx.record_handle, buffer, count);
}

}  // namespace

void open_record_area(uint32_t start) {
  file_end = dos::seek(ctx.record_handle, 0, dos::SEEK_FROM_END).position;
  dos::seek(ctx.record_handle, start, dos::SEEK_FROM_START);
}

uint16_t read_record_bytes_here() {
  ctx.resume_pos = record_position() + 1;
  return read_record_bytes(record_bytes(), RECORD_HEADER_SIZE);
}

// The header's 8 bytes, from resume_pos - 1 on, lie inside the file.
bool record_data_inside() {
  return le32(ctx.record.length) <= file_end - (ctx.resume_pos - 1 + RECORD_HEADER_SIZE);
}

// A count that would carry the position past 4 GB runs past the end too, so
// the walk never goes backwards.
void skip_record_data(uint32_t count) {
  const uint32_t here = record_position();
  dos::seek(ctx.record_handle, count <= file_end - here ? here + count : file_end, dos::SEEK_FROM_START);
}

bool resynchronise_record() {
  dos::seek(ctx.record_handle, ctx.resume_pos, dos::SEEK_FROM_START);
  uint8_t byte = 0;
  while (byte != RECORD_MARKER) {
    if (read_record_bytes(&byte, 1) != 1) return false;
  }
  ctx.resume_pos = record_position();
  ctx.record.marker = RECORD_MARKER;
  uint8_t* rest = record_bytes() + 1;
  return read_record_bytes(rest, RECORD_HEADER_SIZE - 1) == RECORD_HEADER_SIZE - 1;
}

uint16_t read_comment_piece() {
  const uint32_t left = le32(ctx.record.length);
  uint16_t size;
  if (left >> 16) {
    size = static_cast<uint16_t>(ctx.input_size - 1);
  } else if (left == 0) {
    return 0;
  } else {
    size = left < ctx.input_size ? static_cast<uint16_t>(left) : static_cast<uint16_t>(ctx.input_size - 1);
  }
  dos::FarPtr<uint8_t> piece = dos::far_pointer(ctx.input_seg);
  const uint16_t got = read_record_bytes(piece, size);
  if (got == READ_FAILED || got == 0) return got;
  piece[got] = 0;
  put_le32(ctx.record.length, left - got);
  return got;
}

bool store_path() {
  const uint32_t length = le32(ctx.record.length);
  const uint16_t wanted = length < STORED_PATH_LIMIT ? static_cast<uint16_t>(length) : STORED_PATH_LIMIT;
  const uint16_t got = read_record_bytes(reinterpret_cast<uint8_t*>(ctx.stored_path), wanted);
  if (got == READ_FAILED) return false;
  ctx.stored_path[got] = 0;
  if (length > got) skip_record_data(length - got);
  return true;
}

}  // namespace sfx

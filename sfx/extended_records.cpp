#include "sfx/extended_records.h"

#include "dos/services.h"
#include "sfx/console.h"

namespace sfx {

namespace {

constexpr uint16_t STORED_PATH_LIMIT = STORED_PATH_SIZE - 1;
// A closing record may end the file directly after its type byte.
constexpr uint16_t CLOSING_RECORD_LEAST = 2;

uint32_t record_position() { return dos::seek(ctx.record_handle, 0, dos::SEEK_FROM_CURRENT).position; }

uint8_t* record_bytes() { return reinterpret_cast<uint8_t*>(&ctx.record); }

// Moves record_handle forward over `count` bytes; false, with the handle at
// the end of the file, when they run past it (a count that would carry the
// position past 4 GB among them), so the walk never goes backwards.
bool skip_record_data(uint32_t count) {
  const uint32_t here = record_position();
  const uint32_t end = dos::seek(ctx.record_handle, 0, dos::SEEK_FROM_END).position;
  if (count > end - here) return false;
  dos::seek(ctx.record_handle, here + count, dos::SEEK_FROM_START);
  return true;
}

// Reads `count` bytes of the record area; the number read, or READ_FAILED
// after a DOS error, which has been reported.
uint16_t read_record_bytes(dos::FarPtr<uint8_t> buffer, uint16_t count) {
  return read_reported(ctx.record_handle, buffer, count);
}

}  // namespace

RecordRead take_record_type() {
  if (ctx.record.type == RECORD_END) return RecordRead::AREA_END;
  if (ctx.record.type == RECORD_COMMENT || ctx.record.type == RECORD_PATH) return RecordRead::APPLICABLE;
  return skip_record_data(le32(ctx.record.length)) ? RecordRead::SKIPPED : RecordRead::CUT_SHORT;
}

RecordRead read_one_record_header() {
  ctx.resume_pos = record_position() + 1;
  const uint16_t got = read_record_bytes(record_bytes(), RECORD_HEADER_SIZE);
  if (got == READ_FAILED) return RecordRead::AREA_END;
  if (got < RECORD_HEADER_SIZE) {
    if (got < CLOSING_RECORD_LEAST) return RecordRead::NO_CLOSING;
    if (ctx.record.marker == RECORD_MARKER && ctx.record.type == RECORD_END) return RecordRead::AREA_END;
    return RecordRead::CUT_SHORT;
  }
  if (ctx.record.marker != RECORD_MARKER) return RecordRead::DAMAGED;
  return take_record_type();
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

RecordData read_comment_piece(uint16_t* got) {
  *got = 0;
  const uint32_t left = le32(ctx.record.length);
  uint16_t size;
  if (left >> 16) {
    size = static_cast<uint16_t>(ctx.input_size - 1);
  } else if (left == 0) {
    return RecordData::READ;
  } else {
    size = left < ctx.input_size ? static_cast<uint16_t>(left) : static_cast<uint16_t>(ctx.input_size - 1);
  }
  dos::FarPtr<uint8_t> piece = dos::far_pointer(ctx.input_seg);
  const uint16_t read = read_record_bytes(piece, size);
  if (read == READ_FAILED) return RecordData::FAILED;
  if (read == 0) return RecordData::CUT_SHORT;
  piece[read] = 0;
  put_le32(ctx.record.length, left - read);
  *got = read;
  return RecordData::READ;
}

RecordData store_path() {
  const uint32_t length = le32(ctx.record.length);
  const uint16_t wanted = length < STORED_PATH_LIMIT ? static_cast<uint16_t>(length) : STORED_PATH_LIMIT;
  const uint16_t got = read_record_bytes(reinterpret_cast<uint8_t*>(ctx.stored_path), wanted);
  if (got == READ_FAILED) return RecordData::FAILED;
  ctx.stored_path[got] = 0;
  if (got < wanted) return RecordData::CUT_SHORT;
  if (length > wanted && !skip_record_data(length - wanted)) return RecordData::CUT_SHORT;
  return RecordData::READ;
}

}  // namespace sfx

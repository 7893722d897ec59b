// The extended-record area: comments and stored paths of the archive and of
// single entries, applied in step with the entry walk. What a record holds
// goes to the walk's observer (sfx/archive_walk.h).
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"
#include "sfx/context.h"
#include "sfx/file_access.h"
#include "sfx/walk_damage.h"

namespace sfx {

// Puts record_handle at `start`, the area's first byte.
void open_record_area(uint32_t start);
// Reads up to a record header's 8 bytes at record_handle's position into
// ctx.record, with resume_pos = its start + 1: the number read, or
// READ_FAILED after a DOS error (reported).
uint16_t read_record_bytes_here();
// Scans from resume_pos for the next record marker with seven bytes after
// it and takes them as the rest of the header: false when the file ends
// first or a DOS error occurs.
bool resynchronise_record();
// Whether the data of the record in ctx.record lies inside the file.
bool record_data_inside();
// Moves record_handle forward over `count` bytes, or to the end of the file
// when they run past it.
void skip_record_data(uint32_t count);

// The next piece of the comment in ctx.record, zero-terminated in the input
// buffer; `length` counts down. The number of bytes read, 0 once the comment
// is complete or the file ends, READ_FAILED after a DOS error (reported).
uint16_t read_comment_piece();
// The path in ctx.record into stored_path (at most 79 bytes); the rest of a
// longer path is skipped. False after a DOS error.
bool store_path();

inline uint16_t record_entry() { return le16(ctx.record.entry); }

// Reads record headers until one of type 1 or 2 stands in ctx.record, or
// sets ctx.record's entry to NO_RECORD when the area ends. A record whose
// data runs past the end of the file is cut short: a comment or path is
// applied with what there is of it, any other type ends the area.
template <class Observer>
void read_record_header(Observer& observer) {
  for (;;) {
    const uint16_t got = read_record_bytes_here();
    if (got == READ_FAILED) break;
    if (got < RECORD_HEADER_SIZE) {
      // A closing record may end the file right after its type byte.
      if (got < 2) {
        observer.damaged(WalkDamage::NO_CLOSING_RECORD, ctx.resume_pos - 1);
      } else if (ctx.record.marker != RECORD_MARKER || ctx.record.type != RECORD_END) {
        observer.damaged(WalkDamage::RECORD_CUT_SHORT, ctx.resume_pos - 1);
      }
      break;
    }
    if (ctx.record.marker != RECORD_MARKER) {
      observer.damaged(WalkDamage::RECORD_HEADER, ctx.resume_pos - 1);
      const uint32_t scan_start = ctx.resume_pos;
      if (!resynchronise_record()) break;
      observer.skipped(ctx.resume_pos - scan_start);
    }
    if (ctx.record.type == RECORD_END) break;
    const bool applicable = ctx.record.type == RECORD_COMMENT || ctx.record.type == RECORD_PATH;
    if (!record_data_inside()) {
      observer.damaged(WalkDamage::RECORD_CUT_SHORT, ctx.resume_pos - 1);
      if (applicable) return;
      break;
    }
    if (applicable) return;
    observer.other_record(ctx.resume_pos - 1 + RECORD_HEADER_SIZE);
    skip_record_data(le32(ctx.record.length));
  }
  put_le16(ctx.record.entry, NO_RECORD);
}

// Applies every record of ctx.entry_number, then moves on to the next entry.
template <class Observer>
void apply_entry_records(Observer& observer) {
  while (record_entry() == ctx.entry_number && ctx.entry_number != NO_RECORD) {
    if (ctx.record.type == RECORD_COMMENT) {
      uint16_t got;
      while ((got = read_comment_piece()) != 0) {
        if (got == READ_FAILED) break;
        observer.comment_piece(dos::far_cast<const char>(dos::far_pointer(ctx.input_seg)));
      }
      if (got == READ_FAILED) break;
      observer.comment_end();
      if (record_entry() == 0) observer.archive_comment_shown();
    } else {
      if (!store_path()) break;
      observer.path_stored();
    }
    read_record_header(observer);
  }
  ++ctx.entry_number;
}

}  // namespace sfx

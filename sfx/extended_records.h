// The extended-record area: comments and stored paths of the archive and of
// single entries, applied in step with the entry walk. What a record holds
// goes to the walk's observer (sfx/archive_walk.h).
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"
#include "sfx/context.h"
#include "sfx/walk_damage.h"

namespace sfx {

// How reading a record header ended.
enum class RecordRead : uint8_t {
  APPLICABLE,  // a record of type 1 or 2 stands in ctx.record
  SKIPPED,     // a record of another type, passed over by its length
  AREA_END,    // the closing record, or a DOS error (reported)
  DAMAGED,     // a header without its marker: resume_pos is its start + 1
  CUT_SHORT,   // the file ends inside a header or a skipped record's data
  NO_CLOSING,  // the file ends where a header should start
};

// One record header at record_handle's position, with resume_pos = its
// start + 1.
RecordRead read_one_record_header();
// Scans from resume_pos for the next record marker with seven bytes after
// it and takes them as the rest of the header: false when the file ends
// first or a DOS error occurs.
bool resynchronise_record();
// What the header in ctx.record, marker and all, asks for by its type.
RecordRead take_record_type();

// How reading a record's data ended.
enum class RecordData : uint8_t { READ, CUT_SHORT, FAILED };

// The next piece of the comment in ctx.record, zero-terminated in the input
// buffer; `length` counts down. `*got` is 0 once the comment is complete.
RecordData read_comment_piece(uint16_t* got);
// The path in ctx.record into stored_path (at most 79 bytes); the rest of a
// longer path is skipped.
RecordData store_path();

inline uint16_t record_entry() { return le16(ctx.record.entry); }

// Reads record headers until one of type 1 or 2 stands in ctx.record, or
// sets ctx.record's entry to NO_RECORD when the area ends.
template <class Observer>
void read_record_header(Observer& observer) {
  for (;;) {
    RecordRead read = read_one_record_header();
    if (read == RecordRead::DAMAGED) {
      const uint32_t scan_start = ctx.resume_pos;
      observer.damaged(WalkDamage::RECORD_HEADER, scan_start - 1);
      if (!resynchronise_record()) break;
      observer.skipped(ctx.resume_pos - scan_start);
      read = take_record_type();
    }
    if (read == RecordRead::APPLICABLE) return;
    if (read == RecordRead::SKIPPED) continue;
    if (read == RecordRead::CUT_SHORT) observer.damaged(WalkDamage::RECORD_CUT_SHORT, ctx.resume_pos - 1);
    if (read == RecordRead::NO_CLOSING) observer.damaged(WalkDamage::NO_CLOSING_RECORD, ctx.resume_pos - 1);
    break;
  }
  put_le16(ctx.record.entry, NO_RECORD);
}

// Gives the observer the comment in ctx.record: all of it, or what there is
// of it when the file ends inside it.
template <class Observer>
RecordData give_comment(Observer& observer) {
  for (;;) {
    uint16_t got;
    const RecordData read = read_comment_piece(&got);
    if (read == RecordData::FAILED) return read;
    if (got == 0) {
      observer.comment_end();
      return read;
    }
    observer.comment_piece(dos::far_cast<const char>(dos::far_pointer(ctx.input_seg)));
  }
}

// Applies every record of ctx.entry_number, then moves on to the next entry.
template <class Observer>
void apply_entry_records(Observer& observer) {
  while (record_entry() == ctx.entry_number && ctx.entry_number != NO_RECORD) {
    const uint32_t record_start = ctx.resume_pos - 1;
    RecordData read;
    if (ctx.record.type == RECORD_COMMENT) {
      read = give_comment(observer);
      if (read != RecordData::FAILED && record_entry() == 0) observer.archive_comment_shown();
    } else {
      read = store_path();
      if (read != RecordData::FAILED) observer.path_stored();
    }
    if (read == RecordData::FAILED) break;
    if (read == RecordData::CUT_SHORT) {
      // The file ends inside the record: nothing more to read.
      observer.damaged(WalkDamage::RECORD_CUT_SHORT, record_start);
      put_le16(ctx.record.entry, NO_RECORD);
    } else {
      read_record_header(observer);
    }
  }
  ++ctx.entry_number;
}

}  // namespace sfx

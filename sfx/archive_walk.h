// The one walk of an archive: the pre-pass to the end marker, the records of
// the archive as a whole, then the entry loop in step with the records. The
// extractor and meldor-pack run this same walk and differ only in what they
// do with what it meets, which an observer decides. An observer has:
//
//   void damaged(WalkDamage kind, uint32_t position)
//       damage at that file position (the bad header's or the cut record's
//       first byte; for NO_CLOSING_RECORD where the area ends);
//   void skipped(uint32_t bytes)
//       after an ENTRY_HEADER or RECORD_HEADER damage: the recovery scan
//       found a header that many bytes after the bad one's first byte;
//   void comment_piece(dos::FarPtr<const char> text)
//       a piece of comment text, zero-terminated, in the input buffer;
//   void comment_end()
//       the comment's last piece has been given;
//   void archive_comment_shown()
//       after each comment of entry 0;
//   void path_stored()
//       ctx.stored_path holds a path record's text;
//   void other_record(uint32_t data_position)
//       ctx.record holds the header of a record of a type the walk does not
//       apply, whose data, inside the file, starts at data_position;
//   uint32_t archive_start()
//       the file position of the first entry header;
//   void entry(uint32_t data_position)
//       ctx.header holds the entry's header, its records have been applied
//       and entry_handle stands on its first data byte, at data_position.
//
// The walk stops once the exit level is 2 or more.
#pragma once

#include <stdint.h>

#include "dos/services.h"
#include "sfx/context.h"
#include "sfx/entry_header_reader.h"
#include "sfx/exit_level.h"
#include "sfx/extended_records.h"
#include "sfx/file_access.h"

namespace sfx {

inline uint32_t current_position(uint16_t handle) { return dos::seek(handle, 0, dos::SEEK_FROM_CURRENT).position; }

// Opens the program's own file. A run that cannot read its archive has
// extracted nothing, so it never ends with exit code 0, whatever DOS said.
uint16_t open_own_file(dos::FarPtr<const char> name);

// The pre-pass: walks every entry header silently to the end marker, hands
// the handle over to the record area and applies the records of entry 0.
template <class Observer>
void locate_record_area(Observer& observer) {
  ctx.quiet = 1;
  while (read_entry_header(observer)) {
    dos::seek(ctx.entry_handle, ctx.resume_pos - 1 + ENTRY_HEADER_SIZE + le32(ctx.header.compressed_size),
              dos::SEEK_FROM_START);
  }
  ctx.quiet = 0;
  ctx.record_handle = ctx.entry_handle;
  open_record_area(ctx.resume_pos + 1);
  ctx.entry_number = 0;
  read_record_header(observer);
  apply_entry_records(observer);
}

// Walks the archive in the file `name`. The state block and both buffers
// must be allocated.
template <class Observer>
void walk_archive(Observer& observer, dos::FarPtr<const char> name) {
  ctx.entry_handle = open_own_file(name);
  if (ctx.entry_handle == OPEN_FAILED) return;
  dos::seek(ctx.entry_handle, observer.archive_start(), dos::SEEK_FROM_START);

  locate_record_area(observer);

  ctx.entry_handle = open_own_file(name);
  if (ctx.entry_handle == OPEN_FAILED) return;

  uint32_t next_pos = observer.archive_start();
  for (;;) {
    dos::seek(ctx.entry_handle, next_pos, dos::SEEK_FROM_START);
    if (!read_entry_header(observer)) return;
    ctx.stored_path[0] = 0;
    apply_entry_records(observer);
    const uint32_t data_pos = current_position(ctx.entry_handle);
    next_pos = data_pos + le32(ctx.header.compressed_size);
    observer.entry(data_pos);
    if (ctx.exit_level >= EXIT_OUT_OF_MEMORY) return;
  }
}

}  // namespace sfx

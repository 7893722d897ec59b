// Reading entry headers, with resynchronisation after damage.
#pragma once

#include <stdint.h>

#include "sfx/context.h"
#include "sfx/walk_damage.h"

namespace sfx {

void clear_header();

// Reads a header at entry_handle's position into ctx.header, with
// resume_pos = its start + 1. False after a DOS error (reported).
bool read_header_here();

// Scans from resume_pos for the next 0x1A that starts a valid header and
// leaves that header in ctx.header and entry_handle after it. False at the
// end of the file or after a DOS error (reported).
bool scan_for_valid_header();

// True when an entry is available: ctx.header holds a valid header of method
// 1 to 11 and entry_handle stands on its first data byte. False at the end
// marker, at the end of the file, or after a DOS error (already reported).
// Damage is told to the observer unless ctx.quiet is set.
template <class Observer>
bool read_entry_header(Observer& observer) {
  if (!read_header_here()) return false;
  if (header_is_valid(ctx.header)) return ctx.header.method != METHOD_END;

  if (!ctx.quiet) observer.damaged(WalkDamage::ENTRY_HEADER, ctx.resume_pos - 1);
  const uint32_t scan_start = ctx.resume_pos;
  if (!scan_for_valid_header()) return false;
  if (!ctx.quiet) observer.skipped(ctx.resume_pos - scan_start);
  return ctx.header.method != METHOD_END;
}

}  // namespace sfx

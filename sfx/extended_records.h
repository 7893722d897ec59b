// The extended-record area: comments and stored paths of the archive and of
// single entries, applied in step with the entry walk.
#pragma once

namespace sfx {

// Reads record headers until one of type 1 or 2 stands in ctx.record, or
// sets ctx.record's entry to NO_RECORD when the area ends.
void read_record_header();

// Applies every record of ctx.entry_number, then moves on to the next entry.
void apply_entry_records();

}  // namespace sfx

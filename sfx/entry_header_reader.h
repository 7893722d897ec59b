// Reading entry headers, with resynchronisation after damage.
#pragma once

namespace sfx {

// True when an entry is available: ctx.header holds a valid header of method
// 1 to 11 and entry_handle stands on its first data byte. False at the end
// marker, at the end of the file, or after a DOS error (already reported).
bool read_entry_header();

void clear_header();

}  // namespace sfx

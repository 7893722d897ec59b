// A kit's entries narrowed to those a command was asked for, so that list,
// test, extract and convert report and handle only those.
#pragma once

#include "pack/kit/dos_wildcards.h"
#include "pack/kit/kit_reading.h"

namespace pack {

// Drops the entries `selection` does not choose; a part of a file that
// came in parts is chosen by the file's name. Each damage report stays,
// placed before the first chosen entry that followed it.
void keep_chosen_entries(ArchiveInspection& scan, EntrySelection& selection);

}  // namespace pack

// The host's moments, in seconds since 1970, as the calendar times DOS dates
// files with: DOS keeps local time, so a file's moment is read in the zone
// in force (TZ) and a stamp names a moment in it. Built on the C library's
// zone rules, for the host programs.
#pragma once

#include <stdint.h>

#include "dos/dos_stamp.h"

namespace dos {

// A moment the C library cannot place in the calendar gives 1900-01-00,
// before anything DOS can date.
CivilTime local_civil_time(int64_t seconds);
CivilTime utc_civil_time(int64_t seconds);
// The moment a local calendar time names.
int64_t local_seconds(const CivilTime& civil);

}  // namespace dos

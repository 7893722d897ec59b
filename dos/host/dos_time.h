// File dates and times of the host's files as DOS shows them.
#pragma once

#include <time.h>

#include "dos/dos_stamp.h"

namespace dos::host {

using dos::DosStamp;

// Times outside 1980 to 2107, which DOS cannot hold, become the nearest end.
DosStamp dos_stamp(time_t host_time);
time_t host_time(DosStamp stamp);

}  // namespace dos::host

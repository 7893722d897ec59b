// File dates and times as DOS keeps them: two 16-bit words in local time.
#pragma once

#include <stdint.h>
#include <time.h>

namespace dos::host {

struct DosStamp {
  uint16_t date;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
  uint16_t time;  // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
};

// Times outside 1980 to 2107, which DOS cannot hold, become the nearest end.
DosStamp dos_stamp(time_t host_time);
time_t host_time(DosStamp stamp);

}  // namespace dos::host

// DOS file dates and times of the kit's files: from and to the host's
// seconds, and as text.
#pragma once

#include <stdint.h>

#include <string>

#include "dos/dos_stamp.h"

namespace pack {

using dos::civil_time;
using dos::CivilTime;
using dos::dos_stamp;
using dos::DosStamp;

// The stamp of a file modified at `unix_seconds`, in local time. An odd
// second is rounded up; with the source's time rounded up to a whole second
// first (file_modified_seconds), an extracted file is never older than its
// source, for times within the DOS range.
DosStamp dos_stamp_of_seconds(int64_t unix_seconds);
// The same in UTC, which makes a kit's dates independent of the zone it is
// made in.
DosStamp dos_stamp_of_utc_seconds(int64_t unix_seconds);
// The moment a stamp names, in local time.
int64_t seconds_of_dos_stamp(DosStamp stamp);

// "1994-03-09", "1994-03-09 08:15" or "1994-03-09 08:15:20" (a 'T' may
// stand for the space) within what DOS can hold; false for anything else.
bool parse_dos_stamp(const std::string& text, DosStamp& stamp);

// "1994-03-09" and "08:15:20".
std::string dos_date_text(uint16_t date);
std::string dos_time_text(uint16_t time);

}  // namespace pack

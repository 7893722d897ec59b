// File dates and times as DOS keeps them: two 16-bit words in local time,
// 1980 to 2107 in two-second steps, and their calendar fields.
#pragma once

#include <stdint.h>

namespace dos {

struct DosStamp {
  uint16_t date;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
  uint16_t time;  // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
};

struct CivilTime {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;

  bool operator==(const CivilTime&) const = default;
};

constexpr int DOS_FIRST_YEAR = 1980;
constexpr int DOS_LAST_YEAR = DOS_FIRST_YEAR + 127;

// The stamp of a calendar time (an odd second drops to the even one below);
// times before 1980 become the first moment of 1980 and times after 2107 the
// last one DOS can hold.
constexpr DosStamp dos_stamp(const CivilTime& civil) {
  if (civil.year < DOS_FIRST_YEAR) return dos_stamp({DOS_FIRST_YEAR, 1, 1, 0, 0, 0});
  if (civil.year > DOS_LAST_YEAR) return dos_stamp({DOS_LAST_YEAR, 12, 31, 23, 59, 58});
  return {static_cast<uint16_t>(((civil.year - DOS_FIRST_YEAR) << 9) | (civil.month << 5) | civil.day),
          static_cast<uint16_t>((civil.hour << 11) | (civil.minute << 5) | (civil.second / 2))};
}

constexpr CivilTime civil_time(DosStamp stamp) {
  return {DOS_FIRST_YEAR + (stamp.date >> 9), (stamp.date >> 5) & 0x0F, stamp.date & 0x1F,
          stamp.time >> 11,                   (stamp.time >> 5) & 0x3F, (stamp.time & 0x1F) * 2};
}

}  // namespace dos

#include "pack/dos_time.h"

#include <cstdio>

#include "pack/host_system.h"

namespace pack {
namespace {

constexpr int FIRST_YEAR = 1980;
constexpr int LAST_YEAR = FIRST_YEAR + 127;

}  // namespace

DosStamp dos_stamp(const CivilTime& civil) {
  if (civil.year < FIRST_YEAR) return dos_stamp({FIRST_YEAR, 1, 1, 0, 0, 0});
  if (civil.year > LAST_YEAR) return dos_stamp({LAST_YEAR, 12, 31, 23, 59, 58});
  const auto date = static_cast<uint16_t>(((civil.year - FIRST_YEAR) << 9) | (civil.month << 5) | civil.day);
  const auto time = static_cast<uint16_t>((civil.hour << 11) | (civil.minute << 5) | (civil.second / 2));
  return {date, time};
}

CivilTime civil_time(DosStamp stamp) {
  return {FIRST_YEAR + (stamp.date >> 9), (stamp.date >> 5) & 0x0F, stamp.date & 0x1F,
          stamp.time >> 11,               (stamp.time >> 5) & 0x3F, (stamp.time & 0x1F) * 2};
}

DosStamp dos_stamp_of_seconds(int64_t unix_seconds) {
  return dos_stamp(local_civil_time(unix_seconds + (unix_seconds & 1)));
}

int64_t seconds_of_dos_stamp(DosStamp stamp) { return local_seconds(civil_time(stamp)); }

std::string dos_date_text(uint16_t date) {
  const CivilTime civil = civil_time({date, 0});
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
  return text;
}

std::string dos_time_text(uint16_t time) {
  const CivilTime civil = civil_time({0, time});
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", civil.hour, civil.minute, civil.second);
  return text;
}

}  // namespace pack

/*
 * Converts between seconds since 1970, DOS stamps and text, with a CivilTime as the step in
 * between. Parsing checks each field's range before a stamp is made, and leaves the caller's stamp
 * untouched on failure.
 */
#include "pack/kit/dates.h"

#include <cstdio>

#include "dos/dos_time.h"

namespace pack {

DosStamp dos_stamp_of_seconds(int64_t unix_seconds) {
  // DOS keeps seconds in steps of two, so an odd second moves up: 7 becomes 8, and 8 stays.
  return dos_stamp(dos::local_civil_time(unix_seconds + (unix_seconds & 1)));
}

DosStamp dos_stamp_of_utc_seconds(int64_t unix_seconds) {
  return dos_stamp(dos::utc_civil_time(unix_seconds + (unix_seconds & 1)));
}

int64_t seconds_of_dos_stamp(DosStamp stamp) { return dos::local_seconds(civil_time(stamp)); }

bool parse_dos_stamp(const std::string& text, DosStamp& stamp) {
  CivilTime civil{0, 0, 0, 0, 0, 0};
  char separator = ' ';
  char rest = 0;
  // The count tells the forms apart: 3 for a date, 6 with hour and minute (the separator counts as
  // one), 7 with seconds. Any character after the seconds makes it 8, which is refused. Fields not
  // given stay 0, so a date alone means midnight.
  const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &civil.year, &civil.month, &civil.day,
                                 &separator, &civil.hour, &civil.minute, &civil.second, &rest);
  if (fields != 3 && fields != 6 && fields != 7) return false;
  if (fields > 3 && separator != ' ' && separator != 'T') return false;
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = civil.year % 4 == 0 && (civil.year % 100 != 0 || civil.year % 400 == 0);
  // The month is checked before it serves as an index into DAYS. February has 29 there, and the
  // leap test refuses that day in other years.
  if (civil.year < dos::DOS_FIRST_YEAR || civil.year > dos::DOS_LAST_YEAR || civil.month < 1 || civil.month > 12 || civil.day < 1 ||
      civil.day > DAYS[civil.month - 1] || (civil.month == 2 && civil.day == 29 && !leap) || civil.hour < 0 ||
      civil.hour > 23 || civil.minute < 0 || civil.minute > 59 || civil.second < 0 || civil.second > 59) {
    return false;
  }
  stamp = dos_stamp(civil);
  return true;
}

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

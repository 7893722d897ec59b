/*
 * Turns a file's modification time into a DOS stamp by one of three rules, and words a warning
 * when its year does not fit.
 */
#include "pack/kit/entry_dates.h"

#include <algorithm>

#include "dos/dos_time.h"

namespace pack {

DosStamp entry_stamp(const DateRule& rule, int64_t modified) {
  switch (rule.kind) {
    case DateRule::FIXED:
      return rule.fixed;
    case DateRule::NOT_AFTER:
      // Taken in UTC, so the stamp does not depend on the host's time zone.
      return dos_stamp_of_utc_seconds(std::min(modified, rule.latest));
    case DateRule::FILE_TIMES:
      break;
  }
  return dos_stamp_of_seconds(modified);
}

std::string entry_date_warning(const DateRule& rule, int64_t modified) {
  if (rule.kind == DateRule::FIXED || (rule.kind == DateRule::NOT_AFTER && modified > rule.latest)) return {};
  // Read by the same clock as entry_stamp uses, since around New Year the local and UTC years
  // differ.
  const CivilTime civil = rule.kind == DateRule::NOT_AFTER ? dos::utc_civil_time(modified) : dos::local_civil_time(modified);
  if (civil.year >= dos::DOS_FIRST_YEAR && civil.year <= dos::DOS_LAST_YEAR) return {};
  const DosStamp stamp = entry_stamp(rule, modified);
  return "modified in " + std::to_string(civil.year) + ", which DOS cannot date (1980 to 2107); dated " +
         dos_date_text(stamp.date) + " " + dos_time_text(stamp.time) + " (--date sets every entry's date)";
}

}  // namespace pack

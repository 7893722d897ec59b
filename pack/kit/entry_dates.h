// The dates a kit gives its entries: the files' own, none later than a
// moment, or one for all.
#pragma once

#include <stdint.h>

#include <string>

#include "pack/kit/dates.h"

namespace pack {

// Where entry dates come from.
struct DateRule {
  enum Kind { FILE_TIMES, NOT_AFTER, FIXED } kind = FILE_TIMES;
  int64_t latest = 0;  // NOT_AFTER: SOURCE_DATE_EPOCH, in seconds since 1970
  DosStamp fixed{};    // FIXED: --date
};

// The date of an entry whose file was modified at `modified`.
DosStamp entry_stamp(const DateRule& rule, int64_t modified);
// Empty, or a warning when that date is not the file's own time because the
// time lies outside the years DOS can hold (1980 to 2107).
std::string entry_date_warning(const DateRule& rule, int64_t modified);

}  // namespace pack

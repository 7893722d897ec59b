#include "dos/dos_time.h"

#include <stdlib.h>

#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace dos {

namespace {

constexpr int TM_EPOCH_YEAR = 1900;

// The C library's conversions share their results and the zone they read
// across threads; one lock serves them all, wherever the C library lacks
// reentrant forms under a common name.
std::mutex conversion_lock;

CivilTime civil_of(const tm* fields) {
  if (fields == nullptr) return {TM_EPOCH_YEAR, 1, 0, 0, 0, 0};
  return {fields->tm_year + TM_EPOCH_YEAR, fields->tm_mon + 1, fields->tm_mday,
          fields->tm_hour, fields->tm_min,                     fields->tm_sec};
}

// TZ, with a mark for none.
std::string zone_setting() {
  const char* setting = getenv("TZ");
  return setting == nullptr ? std::string(1, '\0') : std::string(setting);
}

bool same_civil(const CivilTime& a, const CivilTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

}  // namespace

// localtime() looks at the zone's file again on every call, and a program
// dates many files within one second: the last moment converted is kept,
// with the TZ setting it was converted under.
CivilTime local_civil_time(int64_t seconds) {
  struct Converted {
    int64_t seconds;
    std::string zone;
    CivilTime civil;
  };
  static std::optional<Converted> last;
  const std::lock_guard<std::mutex> held(conversion_lock);
  std::string zone = zone_setting();
  if (!last || last->seconds != seconds || last->zone != zone) {
    const time_t moment = static_cast<time_t>(seconds);
    last = Converted{seconds, std::move(zone), civil_of(std::localtime(&moment))};
  }
  return last->civil;
}

CivilTime utc_civil_time(int64_t seconds) {
  const time_t moment = static_cast<time_t>(seconds);
  const std::lock_guard<std::mutex> held(conversion_lock);
  return civil_of(std::gmtime(&moment));
}

// mktime() looks at the zone's file again on every call. The files of a
// package often share one stamp: the last time converted is kept, with the
// TZ setting it was converted under, and a time converted again under the
// same setting gives the moment it gave then. A zone file replaced while the
// program runs counts from the next other time.
int64_t local_seconds(const CivilTime& civil) {
  struct Converted {
    CivilTime civil;
    std::string zone;
    int64_t seconds;
  };
  static std::optional<Converted> last;
  const std::lock_guard<std::mutex> held(conversion_lock);
  const std::string zone = zone_setting();
  if (!last || !same_civil(last->civil, civil) || last->zone != zone) {
    tm local{};
    local.tm_year = civil.year - TM_EPOCH_YEAR;
    local.tm_mon = civil.month - 1;
    local.tm_mday = civil.day;
    local.tm_hour = civil.hour;
    local.tm_min = civil.minute;
    local.tm_sec = civil.second;
    local.tm_isdst = -1;
    last = Converted{civil, zone, static_cast<int64_t>(std::mktime(&local))};
  }
  return last->seconds;
}

}  // namespace dos

#include "dos/host/dos_time.h"

#include <stdlib.h>

#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace dos::host {

namespace {
constexpr int TM_EPOCH_YEAR = 1900;

// std::localtime shares one result across threads; the lock makes the copy
// safe wherever the C library lacks a reentrant form under a common name.
bool local_time(time_t host_time, tm& local) {
  static std::mutex lock;
  const std::lock_guard<std::mutex> held(lock);
  const tm* shared = std::localtime(&host_time);
  if (shared == nullptr) return false;
  local = *shared;
  return true;
}
}  // namespace

DosStamp dos_stamp(time_t host_time) {
  tm local;
  if (!local_time(host_time, local)) return dos::dos_stamp({DOS_FIRST_YEAR, 1, 1, 0, 0, 0});
  return dos::dos_stamp({local.tm_year + TM_EPOCH_YEAR, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec});
}

namespace {

time_t converted_host_time(DosStamp stamp) {
  const CivilTime civil = civil_time(stamp);
  tm local{};
  local.tm_year = civil.year - TM_EPOCH_YEAR;
  local.tm_mon = civil.month - 1;
  local.tm_mday = civil.day;
  local.tm_hour = civil.hour;
  local.tm_min = civil.minute;
  local.tm_sec = civil.second;
  local.tm_isdst = -1;
  return mktime(&local);
}

bool same_stamp(DosStamp a, DosStamp b) { return a.date == b.date && a.time == b.time; }

}  // namespace

// mktime() looks at the zone's file again on every call. The files of a
// package often share one stamp: the last one converted is kept, with the
// TZ setting it was converted under, and a stamp converted again under the
// same setting gives the time it gave then. A zone file replaced while the
// program runs counts from the next other stamp.
time_t host_time(DosStamp stamp) {
  struct Converted {
    DosStamp stamp;
    std::string zone;  // TZ, with a mark for none
    time_t time;
  };
  static std::optional<Converted> last;
  const char* zone_setting = getenv("TZ");
  const std::string zone = zone_setting == nullptr ? std::string(1, '\0') : std::string(zone_setting);
  if (!last || !same_stamp(last->stamp, stamp) || last->zone != zone) {
    last = Converted{stamp, zone, converted_host_time(stamp)};
  }
  return last->time;
}

}  // namespace dos::host

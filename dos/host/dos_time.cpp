#include "dos/host/dos_time.h"

namespace dos::host {

namespace {
constexpr int TM_EPOCH_YEAR = 1900;
}  // namespace

DosStamp dos_stamp(time_t host_time) {
  tm local;
  if (localtime_r(&host_time, &local) == nullptr) return dos::dos_stamp({DOS_FIRST_YEAR, 1, 1, 0, 0, 0});
  return dos::dos_stamp({local.tm_year + TM_EPOCH_YEAR, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec});
}

time_t host_time(DosStamp stamp) {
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

}  // namespace dos::host

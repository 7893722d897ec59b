#include "dos/host/dos_time.h"

namespace dos::host {

namespace {
constexpr int DOS_EPOCH_YEAR = 1980;
constexpr int TM_EPOCH_YEAR = 1900;
constexpr int DOS_LAST_YEAR_OFFSET = 127;
constexpr DosStamp DOS_EARLIEST = {(1 << 5) | 1, 0};
constexpr DosStamp DOS_LATEST = {(DOS_LAST_YEAR_OFFSET << 9) | (12 << 5) | 31,
                                 (23 << 11) | (59 << 5) | 29};
}  // namespace

DosStamp dos_stamp(time_t host_time) {
  tm local;
  if (localtime_r(&host_time, &local) == nullptr) return DOS_EARLIEST;
  const int year = local.tm_year + TM_EPOCH_YEAR - DOS_EPOCH_YEAR;
  if (year < 0) return DOS_EARLIEST;
  if (year > DOS_LAST_YEAR_OFFSET) return DOS_LATEST;
  const auto date = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  const auto time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                          (local.tm_sec / 2));
  return {date, time};
}

time_t host_time(DosStamp stamp) {
  tm local{};
  local.tm_year = (stamp.date >> 9) + DOS_EPOCH_YEAR - TM_EPOCH_YEAR;
  local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  local.tm_mday = stamp.date & 0x1F;
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 0x3F;
  local.tm_sec = (stamp.time & 0x1F) * 2;
  local.tm_isdst = -1;
  return mktime(&local);
}

}  // namespace dos::host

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

// The last conversion made one way, kept with the TZ setting it was made
// under: the C library's conversions look at the zone's file again on every
// call, while a program converts the same value many times in a row. A zone
// file replaced while the program runs counts from the next other value.
template <typename From, typename To>
class LastConversion {
 public:
  // convert(from), made again only when `from` or the TZ setting differs
  // from the last call's; under the conversions' lock.
  template <typename Convert>
  To operator()(const From& from, Convert convert) {
    const std::lock_guard<std::mutex> held(conversion_lock);
    std::string zone = zone_setting();
    if (!last_ || last_->from != from || last_->zone != zone) last_ = Held{from, std::move(zone), convert(from)};
    return last_->to;
  }

 private:
  struct Held {
    From from;
    std::string zone;
    To to;
  };
  std::optional<Held> last_;
};

}  // namespace

// A program dates many files within one second.
CivilTime local_civil_time(int64_t seconds) {
  static LastConversion<int64_t, CivilTime> last;
  return last(seconds, [](int64_t from) {
    const time_t moment = static_cast<time_t>(from);
    return civil_of(std::localtime(&moment));
  });
}

CivilTime utc_civil_time(int64_t seconds) {
  const time_t moment = static_cast<time_t>(seconds);
  const std::lock_guard<std::mutex> held(conversion_lock);
  return civil_of(std::gmtime(&moment));
}

// The files of a package often share one stamp; a time converted again
// under the same setting gives the moment it gave then.
int64_t local_seconds(const CivilTime& civil) {
  static LastConversion<CivilTime, int64_t> last;
  return last(civil, [](const CivilTime& from) {
    tm local{};
    local.tm_year = from.year - TM_EPOCH_YEAR;
    local.tm_mon = from.month - 1;
    local.tm_mday = from.day;
    local.tm_hour = from.hour;
    local.tm_min = from.minute;
    local.tm_sec = from.second;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
  });
}

}  // namespace dos

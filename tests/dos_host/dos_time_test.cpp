// DOS's calendar times as host moments in a zone with summer time, converted
// in an order that repeats times and changes the zone between them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "dos/dos_time.h"

namespace {

// Central European time: UTC+1, and UTC+2 from the last Sunday of March
// (02:00) to the last Sunday of October (03:00).
constexpr const char* CENTRAL_EUROPE = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr int HOUR = 3600;

time_t utc(int year, int month, int day, int hour, int minute, int second) {
  tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return timegm(&fields);
}

void use_zone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
}

class HostTime : public ::testing::Test {
 protected:
  void TearDown() override { use_zone("UTC"); }
};

TEST_F(HostTime, EachStampIsConvertedUnderTheZoneInForceWithItsSummerTime) {
  struct Case {
    const char* zone;
    dos::CivilTime local;
    int offset_hours;  // of local time ahead of UTC
  };
  const Case cases[] = {
      {CENTRAL_EUROPE, {2020, 1, 15, 12, 0, 0}, 1},
      {CENTRAL_EUROPE, {2020, 7, 15, 12, 0, 0}, 2},
      {CENTRAL_EUROPE, {2020, 7, 15, 12, 0, 0}, 2},
      {CENTRAL_EUROPE, {2020, 3, 29, 1, 59, 58}, 1},  // the last stamp before the change
      {CENTRAL_EUROPE, {2020, 3, 29, 3, 0, 0}, 2},    // the first after it
      {CENTRAL_EUROPE, {2020, 1, 15, 12, 0, 0}, 1},
      {"UTC", {2020, 1, 15, 12, 0, 0}, 0},
      {CENTRAL_EUROPE, {2020, 1, 15, 12, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    use_zone(c.zone);
    const dos::CivilTime& t = c.local;
    const time_t expected = utc(t.year, t.month, t.day, t.hour, t.minute, t.second) - c.offset_hours * HOUR;
    EXPECT_EQ(dos::local_seconds(t), expected)
        << c.zone << " " << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute;
  }
}

TEST_F(HostTime, AHostTimeComesBackAsTheStampItCameFrom) {
  use_zone(CENTRAL_EUROPE);
  for (const dos::CivilTime t : {dos::CivilTime{1994, 3, 9, 8, 15, 20}, dos::CivilTime{2007, 8, 31, 23, 59, 58}}) {
    const dos::DosStamp stamp = dos::dos_stamp(t);
    const dos::DosStamp again = dos::dos_stamp(dos::local_civil_time(dos::local_seconds(dos::civil_time(stamp))));
    EXPECT_EQ(again.date, stamp.date) << t.year;
    EXPECT_EQ(again.time, stamp.time) << t.year;
  }
}

TEST_F(HostTime, AMomentReadsInTheZoneInForceOrInUtc) {
  use_zone(CENTRAL_EUROPE);
  struct Case {
    dos::CivilTime utc;
    int local_hour;
  };
  const Case cases[] = {{{2020, 1, 15, 12, 0, 0}, 13}, {{2020, 7, 15, 12, 0, 0}, 14}, {{2020, 12, 31, 23, 30, 0}, 0}};
  for (const Case& c : cases) {
    const dos::CivilTime& t = c.utc;
    const time_t moment = utc(t.year, t.month, t.day, t.hour, t.minute, t.second);
    const dos::CivilTime in_utc = dos::utc_civil_time(moment);
    const dos::CivilTime local = dos::local_civil_time(moment);
    EXPECT_EQ(in_utc.year, t.year);
    EXPECT_EQ(in_utc.day, t.day);
    EXPECT_EQ(in_utc.hour, t.hour);
    EXPECT_EQ(local.hour, c.local_hour) << t.month;
    EXPECT_EQ(local.minute, t.minute);
  }
  const dos::CivilTime new_year = dos::local_civil_time(utc(2020, 12, 31, 23, 30, 0));
  EXPECT_EQ(new_year.year, 2021);
  EXPECT_EQ(new_year.day, 1);
}

// The same moment read again, and read again after the zone changed.
TEST_F(HostTime, AMomentReadAgainFollowsTheZoneInForce) {
  struct Case {
    const char* zone;
    int local_hour;
  };
  const Case cases[] = {{CENTRAL_EUROPE, 13}, {CENTRAL_EUROPE, 13}, {"UTC", 12}, {"UTC", 12}, {CENTRAL_EUROPE, 13}};
  const time_t moment = utc(2020, 1, 15, 12, 0, 0);
  for (const Case& c : cases) {
    use_zone(c.zone);
    EXPECT_EQ(dos::local_civil_time(moment).hour, c.local_hour) << c.zone;
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include "pack/kit/dates.h"

namespace pack {
namespace {

// Local time is UTC here, so that the expected stamps do not depend on the
// machine's zone.
class DosTime : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

constexpr int64_t WORKED_EXAMPLE = 763200920;  // 1994-03-09 08:15:20 UTC

TEST_F(DosTime, StampOfTheWorkedExample) {
  const DosStamp stamp = dos_stamp_of_seconds(WORKED_EXAMPLE);
  EXPECT_EQ(stamp.date, 0x1C69);
  EXPECT_EQ(stamp.time, 0x41EA);
  EXPECT_EQ(seconds_of_dos_stamp(stamp), WORKED_EXAMPLE);
  EXPECT_EQ(dos_date_text(stamp.date), "1994-03-09");
  EXPECT_EQ(dos_time_text(stamp.time), "08:15:20");
}

TEST_F(DosTime, OddSecondsRoundUpAcrossMinuteAndYear) {
  EXPECT_EQ(seconds_of_dos_stamp(dos_stamp_of_seconds(WORKED_EXAMPLE + 1)), WORKED_EXAMPLE + 2);
  const int64_t last_second_of_1995 = 820454399;  // 1995-12-31 23:59:59
  const DosStamp stamp = dos_stamp_of_seconds(last_second_of_1995);
  EXPECT_EQ(dos_date_text(stamp.date), "1996-01-01");
  EXPECT_EQ(dos_time_text(stamp.time), "00:00:00");
}

TEST_F(DosTime, TimesOutsideTheDosRangeAreClamped) {
  const DosStamp early = dos_stamp_of_seconds(0);  // 1970
  EXPECT_EQ(early.date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(early.time, 0);
  const DosStamp late = dos_stamp({2150, 6, 1, 12, 0, 0});
  EXPECT_EQ(dos_date_text(late.date), "2107-12-31");
  EXPECT_EQ(dos_time_text(late.time), "23:59:58");
}

}  // namespace
}  // namespace pack

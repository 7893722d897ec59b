// Find-first with its disk transfer area, and file dates in DOS words, on
// both back ends; how the host file system keeps a date, on the host.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "dos/little_endian.h"
#include "dos/services.h"
#include "test_disk.h"

namespace {

using FindAndDate = DiskTest;
INSTANTIATE_ON_BOTH_BACK_ENDS(FindAndDate);
using HostDates = HostDiskTest;

constexpr uint16_t MASK_FILES = dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM;
// 1994-03-09 08:15:20, as in the acceptance vectors.
constexpr uint16_t DATE_1994_03_09 = (14 << 9) | (3 << 5) | 9;
constexpr uint16_t TIME_08_15_20 = (8 << 11) | (15 << 5) | 10;

TEST_F(HostDates, SetDateAndTimeGivesTheFileThatLocalTime) {
  const dos::Result created = dos::create_file("STAMP.TXT", dos::ATTR_NORMAL);
  ASSERT_FALSE(created.failed);
  dos::write_file(created.value, reinterpret_cast<const uint8_t*>("abc"), 3);
  ASSERT_FALSE(dos::set_file_date_time(created.value, DATE_1994_03_09, TIME_08_15_20).failed);
  dos::close_file(created.value);

  struct stat info;
  ASSERT_EQ(stat("STAMP.TXT", &info), 0);
  EXPECT_EQ(info.st_mtime, 763200920) << "1994-03-09 08:15:20 UTC";
}

TEST_P(FindAndDate, FindFirstFillsTheDtaLikeDos) {
  const dos::Result created = dos::create_file("Found.txt", dos::ATTR_NORMAL);
  dos::write_file(created.value, reinterpret_cast<const uint8_t*>("12345"), 5);
  dos::set_file_date_time(created.value, DATE_1994_03_09, TIME_08_15_20);
  dos::close_file(created.value);
  disk().make_read_only("FOUND.TXT");

  uint8_t dta[dos::FIND_DTA_SIZE + 1];
  std::fill(std::begin(dta), std::end(dta), 0xEE);
  dos::set_dta(dta);
  ASSERT_FALSE(dos::find_first("FOUND.TXT", MASK_FILES).failed);
  EXPECT_EQ(dta[21], dos::ATTR_READ_ONLY | dos::ATTR_ARCHIVE);
  EXPECT_EQ(dos::le16(dta + 22), TIME_08_15_20);
  EXPECT_EQ(dos::le16(dta + 24), DATE_1994_03_09);
  EXPECT_EQ(dos::le32(dta + 26), 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + 30), "FOUND.TXT");
  EXPECT_EQ(dta[dos::FIND_DTA_SIZE], 0xEE) << "nothing written past the 43 bytes";
}

TEST_P(FindAndDate, FindFirstWithMaskSevenNeverMatchesADirectory) {
  disk().make_directories("SETUP");
  uint8_t dta[dos::FIND_DTA_SIZE];
  dos::set_dta(dta);
  const dos::Result directory = dos::find_first("SETUP", MASK_FILES);
  ASSERT_TRUE(directory.failed);
  EXPECT_EQ(directory.value, dos::ERROR_NO_MORE_FILES);
  EXPECT_FALSE(dos::find_first("SETUP", MASK_FILES | dos::ATTR_DIRECTORY).failed);
  EXPECT_EQ(dta[21], dos::ATTR_DIRECTORY);

  EXPECT_EQ(dos::find_first("MISSING.TXT", MASK_FILES).value, dos::ERROR_NO_MORE_FILES);
  EXPECT_EQ(dos::find_first("NODIR\\A.TXT", MASK_FILES).value, dos::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(dos::find_first("D:\\A.TXT", MASK_FILES).value, dos::ERROR_INVALID_DRIVE);
}

TEST_F(HostDates, DatesBefore1980AreShownAsItsFirstDay) {
  disk().write("OLD.TXT", "x");
  const timespec epoch[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "OLD.TXT", epoch, 0), 0);
  uint8_t dta[dos::FIND_DTA_SIZE];
  dos::set_dta(dta);
  ASSERT_FALSE(dos::find_first("OLD.TXT", MASK_FILES).failed);
  EXPECT_EQ(dos::le16(dta + 24), (1 << 5) | 1);
  EXPECT_EQ(dos::le16(dta + 22), 0);
}

}  // namespace

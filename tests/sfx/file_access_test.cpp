// Opening and reading files: results passed on, failures reported once with
// their effect on the exit level.
#include <gtest/gtest.h>

#include <string>

#include "dos/host/host_dos.h"
#include "dos/services.h"
#include "sfx/context.h"
#include "sfx/file_access.h"
#include "sfx_run.h"

using test_support::RAISED_TO_ONE;
using test_support::reset_for_unit_test;

namespace {

// With the failure flag clear, the 5 is a handle and comes back unchanged and unreported. With the
// flag set, the same argument is a DOS error code: 2 names the file and continues at a mild level,
// while 15, invalid drive, gives its own message and level 7.
TEST(CheckOpenResult, LowCodesSayCouldNotOpenOthersAreDosErrors) {
  reset_for_unit_test();
  EXPECT_EQ(sfx::check_open_result(false, 5, "A.TXT"), 5);
  EXPECT_EQ(dos::host::captured_output(), "");
  EXPECT_EQ(sfx::ctx.exit_level, 0);

  // The pairs hold the exit level before the failure and the level expected after it, so the
  // effect on a level already set is covered too.
  for (auto [before, after] : RAISED_TO_ONE) {
    reset_for_unit_test();
    sfx::ctx.exit_level = before;
    EXPECT_EQ(sfx::check_open_result(true, 2, "OUT\\A.TXT"), sfx::OPEN_FAILED);
    EXPECT_EQ(dos::host::captured_output(), "Could not open OUT\\A.TXT\r\n");
    EXPECT_EQ(sfx::ctx.exit_level, after) << "level before " << int{before};
  }

  reset_for_unit_test();
  EXPECT_EQ(sfx::check_open_result(true, 15, "C:A.TXT"), sfx::OPEN_FAILED);
  EXPECT_EQ(dos::host::captured_output(), "Invalid drive\r\n");
  EXPECT_EQ(sfx::ctx.exit_level, 7);
}

TEST(OpenForReading, MissingFileAndDriveLetter) {
  reset_for_unit_test();
  EXPECT_EQ(sfx::open_for_reading("NO-SUCH.EXE"), sfx::OPEN_FAILED);
  EXPECT_EQ(dos::host::captured_output(), "Could not open NO-SUCH.EXE\r\n");
  EXPECT_EQ(sfx::ctx.exit_level, 1);
  // There is no reset between the two calls, so the output adds up and the level climbs from 1 to
  // 7.
  EXPECT_EQ(sfx::open_for_reading("Q:\\SETUP.EXE"), sfx::OPEN_FAILED);
  EXPECT_EQ(dos::host::captured_output(), "Could not open NO-SUCH.EXE\r\nInvalid drive\r\n");
  EXPECT_EQ(sfx::ctx.exit_level, 7);
}

TEST(ReadReported, CountReadOrAReportedFailure) {
  dos::host::MachineConfig config;
  config.keys = "ABC";
  reset_for_unit_test(config);
  // Four zeroed bytes for three keys: the last one stays zero and ends the string compared below.
  uint8_t buffer[4] = {};
  EXPECT_EQ(sfx::read_reported(dos::STDIN_HANDLE, buffer, 2), 2);
  EXPECT_EQ(sfx::read_reported(dos::STDIN_HANDLE, buffer + 2, 2), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "ABC");
  // Reading at the end of the input gives 0, which is a count and not a failure: no message, no
  // change of the exit level.
  EXPECT_EQ(sfx::read_reported(dos::STDIN_HANDLE, buffer, 2), 0);
  EXPECT_EQ(dos::host::captured_output(), "");
  EXPECT_EQ(sfx::ctx.exit_level, 0);

  EXPECT_EQ(sfx::read_reported(9, buffer, 2), sfx::READ_FAILED);  // a handle that is not open
  EXPECT_EQ(dos::host::captured_output(), "Disk Error\r\n");
  EXPECT_EQ(sfx::ctx.exit_level, 7);
}

}  // namespace

// Console texts, numbers, the yes/no question and the reports with their
// effect on the exit level.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/host/host_dos.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx_run.h"

using test_support::RAISED_TO_ONE;
using test_support::reset_for_unit_test;

namespace {

std::string decimal(uint32_t value) {
  char buffer[sfx::DECIMAL_BUFFER_SIZE + 1];
  std::memset(buffer, 'x', sizeof buffer);
  const char* digits = sfx::format_decimal(value, buffer);
  EXPECT_EQ(buffer[sfx::DECIMAL_BUFFER_SIZE], 'x') << "wrote past the 11-byte buffer";
  EXPECT_TRUE(digits >= buffer && digits < buffer + sfx::DECIMAL_BUFFER_SIZE);
  return digits;
}

TEST(FormatDecimal, DigitsWithoutPaddingOrSign) {
  EXPECT_EQ(decimal(0), "0");
  EXPECT_EQ(decimal(7), "7");
  EXPECT_EQ(decimal(10), "10");
  EXPECT_EQ(decimal(1000000000u), "1000000000");
  EXPECT_EQ(decimal(4294967295u), "4294967295");
  EXPECT_EQ(decimal(30081023u), "30081023");
}

TEST(ConsoleWrite, EmptyTextsAndLineEnds) {
  reset_for_unit_test();
  sfx::console_write("");
  EXPECT_EQ(dos::host::captured_output(), "");
  sfx::console_write_line("");
  sfx::console_write_line("Finished. ");
  sfx::console_write_decimal(65024);
  EXPECT_EQ(dos::host::captured_output(), "\r\nFinished. \r\n65024");
}

struct DosErrorCase {
  uint16_t code;
  uint8_t level_before;
  const char* text;
};

TEST(ReportDosError, TableTextsAndExitLevelSeven) {
  const DosErrorCase cases[] = {
      {15, 0, "Invalid drive\r\n"},           {100, 1, "Disk read error\r\n"},
      {101, 2, "Disk full or write error\r\n"}, {2, 0, "Disk Error\r\n"},
      {5, 1, "Disk Error\r\n"},                 {83, 2, "Disk Error\r\n"},
      {0x010F, 0, "Invalid drive\r\n"},  // the low byte selects the row
  };
  for (const auto& c : cases) {
    reset_for_unit_test();
    sfx::ctx.exit_level = c.level_before;
    sfx::report_dos_error(c.code);
    EXPECT_EQ(dos::host::captured_output(), c.text) << "code " << c.code;
    EXPECT_EQ(sfx::ctx.exit_level, 7) << "code " << c.code;
  }
}

TEST(ReportOutOfMemory, RaisesToTwoAndNeverLowers) {
  const std::pair<uint8_t, uint8_t> levels[] = {{0, 2}, {1, 2}, {2, 2}, {7, 7}};
  for (auto [before, after] : levels) {
    reset_for_unit_test();
    sfx::ctx.exit_level = before;
    sfx::report_out_of_memory();
    EXPECT_EQ(dos::host::captured_output(), "Insufficient Memory\r\n");
    EXPECT_EQ(sfx::ctx.exit_level, after);
  }
}

TEST(ReportBadHeader, WarnsAndRaisesToOne) {
  for (auto [before, after] : RAISED_TO_ONE) {
    reset_for_unit_test();
    sfx::ctx.exit_level = before;
    sfx::report_bad_header();
    EXPECT_EQ(dos::host::captured_output(), "Warning!  Encountered bad archive header!\r\n");
    EXPECT_EQ(sfx::ctx.exit_level, after) << "level before " << int{before};
  }
}

TEST(ReportSkipped, CountInALine) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "Skipped 0 bytes.\r\n"}, {1, "Skipped 1 bytes.\r\n"}, {4294967295u, "Skipped 4294967295 bytes.\r\n"}};
  for (auto [count, shown] : cases) {
    reset_for_unit_test();
    sfx::report_skipped(count);
    EXPECT_EQ(dos::host::captured_output(), shown);
    EXPECT_EQ(sfx::ctx.exit_level, 0);
  }
}

TEST(AskYesNo, IgnoresOtherKeysAndEchoesThem) {
  using namespace std::string_literals;
  struct Case {
    std::string keys;
    uint8_t answer;
    std::string shown;
  };
  const Case cases[] = {
      {"x7Y", 1, " [Y/N]:x7Y\r\n"},
      {"y", 1, " [Y/N]:y\r\n"},
      {"n", 0, " [Y/N]:n\r\n"},
      {"\rN", 0, " [Y/N]:\rN\r\n"},
      {"\0Hn"s, 0, " [Y/N]:\0Hn\r\n"s},  // an extended key: a zero, then its scan code
      {"\xCE\xD9\x19Y", 1, " [Y/N]:\xCE\xD9\x19Y\r\n"},  // N, Y and y with their high or low bits changed
  };
  for (const auto& c : cases) {
    dos::host::MachineConfig config;
    config.keys = c.keys;
    reset_for_unit_test(config);
    EXPECT_EQ(sfx::ask_yes_no(), c.answer) << c.keys;
    EXPECT_EQ(dos::host::captured_output(), c.shown);
  }
}

TEST(AskYesNo, EndOfInputCountsAsNo) {
  dos::host::MachineConfig config;
  config.keys = "xq";
  reset_for_unit_test(config);
  EXPECT_EQ(sfx::ask_yes_no(), 0);
}

}  // namespace

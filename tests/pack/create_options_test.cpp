#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

#include "pack/cli/options.h"
#include "pack/kit/entry_dates.h"
#include "sfx/archive_format.h"

namespace pack {
namespace {

int parse(const Arguments& args, CreateOptions& options, const char* epoch = nullptr) {
  return parse_create_options(args, epoch, options).empty() ? 0 : 2;
}

TEST(CreateOptions, SwitchesBecomeTheirBits) {
  const struct {
    const char* text;
    uint8_t bits;
  } cases[] = {
      {"/P", sfx::SWITCH_PATHS},
      {"/p /n", sfx::SWITCH_PATHS | sfx::SWITCH_NO_PAUSE},
      {" /W  /P /N ", sfx::SWITCH_OVERWRITE | sfx::SWITCH_PATHS | sfx::SWITCH_NO_PAUSE},
      {"/N /N", sfx::SWITCH_NO_PAUSE},
      {"", 0},  // a flat kit on purpose
      {" ", 0},
  };
  for (const auto& c : cases) {
    CreateOptions options;
    EXPECT_EQ(parse({"--switches", c.text, "OUT.EXE", "IN"}, options), 0) << c.text;
    EXPECT_EQ(options.switches, c.bits) << c.text;
  }
  CreateOptions options;
  EXPECT_EQ(parse({"OUT.EXE", "IN"}, options), 0);
  EXPECT_FALSE(options.switches.has_value());
}

TEST(CreateOptions, DestinationIsStoredAsTheExtractorKeepsATypedOne) {
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {
      {"C:\\GAME", "C:\\GAME\\"},
      {"c:/games/tour/", "C:\\GAMES\\TOUR\\"},
      {"D:", "D:"},
      {"C:\\", "C:\\"},
      {"\\GAME", "\\GAME\\"},
      {"GAME", "GAME\\"},
      {"C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFG\\A", "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFG\\A\\"},  // 31 with its backslash
  };
  for (const auto& c : cases) {
    CreateOptions options;
    EXPECT_EQ(parse({"--destination", c.text, "OUT.EXE", "IN"}, options), 0) << c.text;
    EXPECT_EQ(options.destination, c.stored) << c.text;
  }
}

TEST(CreateOptions, VolumeSizesByFloppyOrInBytes) {
  const struct {
    const char* text;
    uint64_t bytes;
  } cases[] = {
      // what a freshly formatted disk holds for files
      {"360k", 362496}, {"720k", 730112}, {"1.2m", 1213952}, {"1440k", 1457664}, {"2880k", 2931712}, {"100000", 100000},
  };
  for (const auto& c : cases) {
    CreateOptions options;
    EXPECT_EQ(parse({"--volume-size", c.text, "OUT.EXE", "IN"}, options), 0) << c.text;
    EXPECT_EQ(options.volume_size, c.bytes) << c.text;
  }
}

TEST(CreateOptions, MistakesAreUsageErrors) {
  const Arguments cases[] = {
      {"--switches", "/X", "OUT.EXE", "IN"},
      {"--switches", "P", "OUT.EXE", "IN"},
      {"--switches", "/PN", "OUT.EXE", "IN"},
      {"--raw", "--switches", "/P", "OUT.ARC", "IN"},
      {"--raw", "--flat", "OUT.ARC", "IN"},
      {"--flat", "--switches", "/P /N", "OUT.EXE", "IN"},
      {"--raw", "--destination", "C:\\GAME", "OUT.ARC", "IN"},
      {"--raw", "--volume-size", "1440k", "OUT.ARC", "IN"},
      {"--destination", "", "OUT.EXE", "IN"},
      {"--destination", "C:\\LONGFOLDERNAME", "OUT.EXE", "IN"},
      {"--destination", "C:\\GAME\\\\X", "OUT.EXE", "IN"},
      {"--destination", "1:\\GAME", "OUT.EXE", "IN"},
      {"--destination", "C:\\CON", "OUT.EXE", "IN"},
      {"--destination", "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\A", "OUT.EXE", "IN"},  // 32 with its backslash
      {"--volume-size", "1.44m", "OUT.EXE", "IN"},
      {"--volume-size", "0", "OUT.EXE", "IN"},
      {"--volume-size", "-5", "OUT.EXE", "IN"},
      {"--raw", "--host", "OUT.EXE", "IN"},
      {"--host", "--stub", "S", "OUT.EXE", "IN"},
      {"--date", "1979-12-31", "OUT.EXE", "IN"},
      {"--date", "yesterday", "OUT.EXE", "IN"},
      {"--jobs", "0", "OUT.EXE", "IN"},
      {"-j", "two", "OUT.EXE", "IN"},
      {"--comment-encoding", "ebcdic", "OUT.EXE", "IN"},
      {"--exclude"},
      {"OUT.EXE"},
  };
  for (const Arguments& args : cases) {
    CreateOptions options;
    EXPECT_EQ(parse(args, options), 2) << args.front();
  }
}

TEST(CreateOptions, TheProgramOfTheKit) {
  const struct {
    Arguments args;
    StubKind kind;
    const char* stub_file;
  } cases[] = {
      {{"OUT.EXE", "IN"}, StubKind::DOS, ""},
      {{"--host", "OUT.EXE", "IN"}, StubKind::HOST, ""},
      {{"--stub", "MELDOR.EXE", "OUT.EXE", "IN"}, StubKind::FILE, "MELDOR.EXE"},
      {{"OUT.EXE", "--raw", "IN"}, StubKind::NONE, ""},
  };
  for (const auto& c : cases) {
    CreateOptions options;
    ASSERT_EQ(parse(c.args, options), 0);
    EXPECT_EQ(options.stub_kind, c.kind);
    EXPECT_EQ(options.stub_file, c.stub_file);
    EXPECT_EQ(options.out, "OUT.EXE");
    EXPECT_EQ(options.inputs, Arguments{"IN"});
  }
}

TEST(CreateOptions, SourceDateEpochCapsFileTimesInUtcWhateverTheZone) {
  CreateOptions options;
  ASSERT_EQ(parse({"OUT.EXE", "IN"}, options, "763200920"), 0);  // 1994-03-09 08:15:20 UTC
  ASSERT_EQ(options.dates.kind, DateRule::NOT_AFTER);
  for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
    setenv("TZ", zone, 1);
    tzset();
    const DosStamp capped = entry_stamp(options.dates, 763200920 + 86400);
    EXPECT_EQ(capped.date, 0x1C69) << zone;
    EXPECT_EQ(capped.time, 0x41EA) << zone;
    const DosStamp earlier = entry_stamp(options.dates, 763200920 - 3600);
    EXPECT_EQ(earlier.date, 0x1C69) << zone;
    EXPECT_EQ(earlier.time, 0x41EA - (1 << 11)) << zone;  // an hour before
  }
  setenv("TZ", "UTC", 1);
  tzset();
  for (const char* bad : {"", "soon", "-5", "12x"}) {
    CreateOptions refused;
    EXPECT_EQ(parse({"OUT.EXE", "IN"}, refused, bad), 2) << bad;
  }
}

TEST(CreateOptions, DateWinsOverSourceDateEpoch) {
  CreateOptions options;
  ASSERT_EQ(parse({"--date", "1994-03-09 08:15:20", "OUT.EXE", "IN"}, options, "0"), 0);
  ASSERT_EQ(options.dates.kind, DateRule::FIXED);
  const DosStamp stamp = entry_stamp(options.dates, 1'700'000'000);
  EXPECT_EQ(stamp.date, 0x1C69);
  EXPECT_EQ(stamp.time, 0x41EA);
}

TEST(CreateOptions, FileTimeOutsideTheDosYearsIsWarnedAboutWithTheDateGiven) {
  setenv("TZ", "UTC", 1);
  tzset();
  constexpr int64_t IN_1975 = 170'856'000;    // 1975-06-01 12:00:00 UTC
  constexpr int64_t IN_1994 = 763'200'920;    // 1994-03-09 08:15:20 UTC
  constexpr int64_t IN_2110 = 4'417'977'600;  // 2110-01-01 00:00:00 UTC
  const DateRule file_times{};
  const DateRule capped{DateRule::NOT_AFTER, IN_1994, {}};
  const DateRule fixed{DateRule::FIXED, 0, {0x1C69, 0x41EA}};
  const struct {
    const DateRule& rule;
    int64_t modified;
    const char* warning;
  } cases[] = {
      {file_times, IN_1975, "modified in 1975, which DOS cannot date (1980 to 2107); dated 1980-01-01 00:00:00"},
      {file_times, IN_2110, "modified in 2110, which DOS cannot date (1980 to 2107); dated 2107-12-31 23:59:58"},
      {file_times, IN_1994, ""},
      {capped, IN_1975, "modified in 1975, which DOS cannot date (1980 to 2107); dated 1980-01-01 00:00:00"},
      {capped, IN_2110, ""},  // dated by SOURCE_DATE_EPOCH, not by its own time
      {fixed, IN_1975, ""},
  };
  for (const auto& c : cases) {
    const std::string warning = entry_date_warning(c.rule, c.modified);
    EXPECT_EQ(warning.substr(0, warning.find(" (--date")), c.warning) << c.modified;
  }
}

}  // namespace
}  // namespace pack

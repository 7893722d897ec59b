// The command tail and the environment block that the program finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/host/host_dos.h"
#include "dos/host/program_segment.h"
#include "dos/little_endian.h"
#include "dos/services.h"

namespace {

using dos::host::MachineConfig;

std::string command_tail_in_psp() {
  const uint8_t* psp = dos::far_pointer(dos::get_psp());
  std::string tail;
  for (const uint8_t* c = psp + dos::PSP_COMMAND_TAIL; *c != '\r'; ++c) {
    tail += static_cast<char>(*c);
  }
  EXPECT_EQ(psp[dos::PSP_COMMAND_TAIL_LENGTH], tail.size());
  return tail;
}

std::string environment_in_memory(size_t length) {
  const uint8_t* psp = dos::far_pointer(dos::get_psp());
  const auto segment = dos::le16(psp + dos::PSP_ENVIRONMENT_SEGMENT);
  return std::string(reinterpret_cast<const char*>(dos::far_pointer(segment)), length);
}

struct TailCase {
  std::vector<std::string> words;
  std::string tail;
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << '"' << c.tail << '"'; }

class CommandTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, BuiltAsDosPassesIt) {
  MachineConfig config;
  config.arguments = GetParam().words;
  ASSERT_TRUE(dos::host::reset_machine(config));
  EXPECT_EQ(command_tail_in_psp(), GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandTailTest,
    ::testing::Values(TailCase{{}, ""}, TailCase{{"/W"}, " /W"},
                      TailCase{{"C:\\GAMES", "/p", "/N"}, " C:\\GAMES /p /N"},
                      TailCase{{"Install", "now?"}, " Install now?"},
                      TailCase{{std::string(125, 'x')}, " " + std::string(125, 'x')}));

TEST(CommandTail, LongerThan126CharactersIsRefused) {
  const std::vector<std::string> longest = {std::string(60, 'a'), std::string(64, 'b')};
  ASSERT_EQ(dos::host::format_command_tail(longest)->size(), 126u);
  const std::vector<std::string> too_long = {std::string(60, 'a'), std::string(65, 'b')};
  EXPECT_FALSE(dos::host::format_command_tail(too_long).has_value());

  MachineConfig config;
  config.arguments = too_long;
  EXPECT_FALSE(dos::host::reset_machine(config));
  EXPECT_EQ(command_tail_in_psp(), "");
}

TEST(CommandTail, SplitsAtBlanksAsDosStartUpCodeDoes) {
  EXPECT_EQ(dos::host::split_command_tail(" Install\t now?  /W "),
            (std::vector<std::string>{"Install", "now?", "/W"}));
  EXPECT_TRUE(dos::host::split_command_tail("").empty());
}

TEST(Environment, StringsThenCountAndOwnPath) {
  MachineConfig config;
  config.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"};
  config.own_path = "/opt/kit/MELDOR.EXE";
  ASSERT_TRUE(dos::host::reset_machine(config));
  const std::string expected = std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\DOS\0\0\x01\0", 38) +
                               "/opt/kit/MELDOR.EXE" + std::string(1, '\0');
  EXPECT_EQ(environment_in_memory(expected.size()), expected);
}

TEST(Environment, EmptySetStartsWithItsClosingZero) {
  MachineConfig config;
  config.environment = {};
  config.own_path = "/x/A.EXE";
  ASSERT_TRUE(dos::host::reset_machine(config));
  EXPECT_EQ(environment_in_memory(12), std::string("\0\x01\0/x/A.EXE\0", 12));
}

TEST(Environment, DosTwoPassesNoOwnPath) {
  const std::vector<uint8_t> block =
      dos::host::environment_block({"PATH=C:\\"}, {2, 11}, "/x/MELDOR.EXE");
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string("PATH=C:\\\0\0", 10));

  MachineConfig config;
  config.version = {2, 11};
  ASSERT_TRUE(dos::host::reset_machine(config));
  EXPECT_EQ(dos::get_version().major, 2);
  EXPECT_EQ(dos::get_version().minor, 11);
}

TEST(ProgramSegment, DefaultsAreDosFiveAndTheDtaInThePsp) {
  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  EXPECT_EQ(dos::get_version().major, 5);
  EXPECT_EQ(dos::get_version().minor, 0);
  EXPECT_EQ(dos::get_dta(), dos::far_pointer(dos::get_psp(), 0x80));
}

}  // namespace

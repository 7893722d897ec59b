// Character input and output, the screen, and the end of the process.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dos/host/host_dos.h"
#include "dos/services.h"

namespace {

using dos::host::MachineConfig;

void capture(const std::string& keys) {
  MachineConfig config;
  config.capture_console = true;
  config.keys = keys;
  ASSERT_TRUE(dos::host::reset_machine(config));
}

TEST(Console, CharacterOutputPassesEveryByteUnchanged) {
  capture("");
  for (const uint8_t c : {uint8_t{'A'}, uint8_t{0xB0}, uint8_t{0x08}, uint8_t{0xDB}, uint8_t{0}}) {
    dos::write_char(c);
  }
  EXPECT_EQ(dos::host::captured_output(), std::string("A\xB0\x08\xDB\0", 5));
  EXPECT_EQ(dos::host::captured_screen(), "");
}

TEST(Console, InputWithEchoEchoesToStandardOutput) {
  capture("x7Y");
  std::string read;
  for (int i = 0; i < 3; ++i) read += static_cast<char>(dos::read_char_echo());
  EXPECT_EQ(read, "x7Y");
  EXPECT_EQ(dos::host::captured_output(), "x7Y");
  EXPECT_FALSE(dos::host::keys_left());
}

TEST(Console, DirectInputDoesNotEchoAndPassesExtendedKeysAsTwoReads) {
  capture(std::string("\0\x48n", 3));
  EXPECT_EQ(dos::read_char_direct(), 0);
  EXPECT_EQ(dos::read_char_direct(), 0x48);
  EXPECT_EQ(dos::read_char_direct(), 'n');
  EXPECT_EQ(dos::host::captured_output(), "");
}

TEST(Console, EndOfInputAnswersNo) {
  capture("");
  EXPECT_EQ(dos::read_char_echo(), 'N');
  EXPECT_EQ(dos::read_char_direct(), 'N');
  EXPECT_EQ(dos::host::captured_output(), "N");
}

TEST(Console, ScreenOutputIsKeptApartFromStandardOutput) {
  capture("");
  dos::write_screen_char('k');
  dos::write_char('o');
  EXPECT_EQ(dos::host::captured_screen(), "k");
  EXPECT_EQ(dos::host::captured_output(), "o");
  dos::host::clear_captured_console();
  EXPECT_EQ(dos::host::captured_screen() + dos::host::captured_output(), "");
}

struct ExitCalled {
  uint8_t code;
};

TEST(Process, ExitCallsTheTestsHook) {
  MachineConfig config;
  config.exit_hook = [](uint8_t code) { throw ExitCalled{code}; };
  ASSERT_TRUE(dos::host::reset_machine(config));
  try {
    dos::exit_process(7);
    FAIL() << "exit_process returned";
  } catch (const ExitCalled& exit) {
    EXPECT_EQ(exit.code, 7);
  }
}

TEST(ProcessDeathTest, WithoutAHookExitEndsTheProcessWithTheCode) {
  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  EXPECT_EXIT(dos::exit_process(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace

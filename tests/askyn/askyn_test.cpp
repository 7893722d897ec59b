// build/askyn run as a process: its question, its keys, its echo and its
// exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "askyn_process.h"

namespace {

constexpr int YES = 2;
constexpr int NO = 3;

TEST(Askyn, WithoutWordsWritesASingleNewline) {
  const AskynRun run = run_askyn({}, "y", false);
  EXPECT_EQ(run.output, "\r\n");
  EXPECT_EQ(run.exit_code, YES);
}

TEST(Askyn, EachWordIsFollowedByOneSpace) {
  const AskynRun run = run_askyn({"Install", "now?"}, "n", false);
  EXPECT_EQ(run.output, "\r\nInstall now? ");
  EXPECT_EQ(run.exit_code, NO);
}

TEST(Askyn, WordsAreSplitAtBlanksAndSlashesAreNoSwitches) {
  const AskynRun run = run_askyn({"Overwrite  all", "/Y?"}, "N", false);
  EXPECT_EQ(run.output, "\r\nOverwrite all /Y? ");
}

struct KeysCase {
  const char* what;
  std::string keys;
  int exit_code;
};

void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.what; }

class AskynKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(AskynKeys, EndsWithTheAnswersExitCode) {
  const AskynRun run = run_askyn({"Go?"}, GetParam().keys, false);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  EXPECT_EQ(run.output, "\r\nGo? ") << "the echo is not on standard output";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AskynKeys,
    ::testing::Values(KeysCase{"x 7 Y", "x7Y", YES}, KeysCase{"y", "y", YES},
                      KeysCase{"n", "n", NO}, KeysCase{"N", "N", NO},
                      KeysCase{"Enter is ignored", "\r\nY", YES},
                      KeysCase{"an extended key, then y", std::string("\0\x48y", 3), YES},
                      KeysCase{"an extended key whose scan code is N", std::string("\0N", 2), NO},
                      KeysCase{"end of input", "", NO},
                      KeysCase{"end of input after other keys", "abc", NO}));

TEST(Askyn, EveryKeyIsEchoedOnTheTerminalNotOnStandardOutput) {
  const AskynRun run = run_askyn({"Go?"}, std::string("x7\0\x48\x01Y", 6), true);
  EXPECT_EQ(run.exit_code, YES);
  EXPECT_EQ(run.output, "\r\nGo? ");
  EXPECT_EQ(run.screen, "x7 H☺Y");
}

TEST(Askyn, KeysFromARedirectedFileAreReadUpToTheAnswer) {
  char path[] = "/tmp/askyn_keys.XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_NE(fd, -1);
  unlink(path);
  const std::string keys = "abYrest";
  ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  lseek(fd, 0, SEEK_SET);

  const AskynRun run = run_askyn({"Go?"}, "", false, fd);
  EXPECT_EQ(run.exit_code, YES);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3) << "no key read past the answer";
  close(fd);
}

TEST(Askyn, ACommandLineLongerThanDosAllowsIsRefused) {
  const AskynRun run = run_askyn({std::string(126, 'w')}, "y", false);
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.output, "");
}

// askyn with all its standard streams on a pseudo-terminal, as at a prompt.
class AskynAtATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // The master side then sees the bytes as written, without LF -> CR LF.
    termios mode;
    ASSERT_EQ(tcgetattr(slave_, &mode), 0);
    mode.c_oflag &= ~OPOST;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &mode), 0);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      char program[] = ASKYN_PATH;
      char go[] = "Go";
      char block[] = "\xDB";
      char* argv[] = {program, go, block, nullptr};
      execv(program, argv);
      _exit(127);
    }
  }

  void TearDown() override {
    close(slave_);
    close(master_);
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
};

TEST_F(AskynAtATerminal, AsksAtOnceTakesSingleKeysAndRestoresTheTerminal) {
  // The question shows before any key: standard output is unbuffered on a
  // terminal, and its code page 437 bytes show as their characters.
  const std::string question = "\r\nGo █ ";
  EXPECT_EQ(read_terminal(master_, question.size(), 5000), question);

  // Ctrl-C is a key like any other here; no Enter is needed after a key.
  ASSERT_TRUE(wait_for_key_mode(slave_, 5000));
  type("\x03");
  type("y");
  EXPECT_EQ(wait_for_exit(pid_, 5000), YES);
  const std::string echo = "♥y";
  EXPECT_EQ(read_terminal(master_, echo.size(), 1000) + drain_terminal(master_, 50), echo)
      << "echoed once, by askyn";

  termios mode;
  ASSERT_EQ(tcgetattr(slave_, &mode), 0);
  EXPECT_TRUE(mode.c_lflag & ICANON);
  EXPECT_TRUE(mode.c_lflag & ECHO);
  EXPECT_TRUE(mode.c_lflag & ISIG);
  EXPECT_TRUE(mode.c_iflag & ICRNL);
}

}  // namespace

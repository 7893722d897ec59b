// Character input from a real terminal: one key press without Enter, and the
// terminal's mode given back, also when Ctrl-C ends the program.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dos/host/host_dos.h"
#include "dos/services.h"

namespace {

constexpr int READY = 'R';

constexpr int WAIT_MS = 2000;

// Up to `count` bytes, as many as arrive within WAIT_MS.
std::string read_bytes(int fd, size_t count) {
  std::string data;
  pollfd ready = {fd, POLLIN, 0};
  char buffer[256];
  ssize_t got;
  while (data.size() < count && poll(&ready, 1, WAIT_MS) == 1 &&
         (got = read(fd, buffer, count - data.size())) > 0) {
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

// A child whose standard streams and controlling terminal are a
// pseudo-terminal, reading keys with function 01h in the real (not captured)
// console.
class TerminalInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios mode;
    tcgetattr(slave_, &mode);
    mode.c_oflag &= ~OPOST;
    tcsetattr(slave_, TCSANOW, &mode);
    child_ = fork();
    if (child_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      dos::host::reset_machine(dos::host::MachineConfig{});
      dos::write_char(READY);
      for (;;) {
        if (dos::read_char_echo() == 'q') _exit(0);
      }
    }
    ASSERT_EQ(read_bytes(master_, 1), std::string(1, READY));
  }

  // Waits until the child has put the terminal into its single-key mode.
  void await_key_mode() {
    for (int tries = 0; tries < WAIT_MS; ++tries) {
      termios mode;
      if (tcgetattr(slave_, &mode) == 0 && !(mode.c_lflag & ICANON)) return;
      usleep(1000);
    }
    FAIL() << "the terminal never left line mode";
  }

  void TearDown() override {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    close(master_);
    close(slave_);
  }

  void type(const char* keys) {
    await_key_mode();
    ASSERT_GT(write(master_, keys, strlen(keys)), 0);
  }

  int exit_status() {
    int status = 0;
    waitpid(child_, &status, 0);
    return status;
  }

  void expect_mode_restored() {
    termios mode;
    ASSERT_EQ(tcgetattr(slave_, &mode), 0);
    EXPECT_TRUE(mode.c_lflag & ICANON);
    EXPECT_TRUE(mode.c_lflag & ECHO);
    EXPECT_TRUE(mode.c_iflag & ICRNL);
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
};

TEST_F(TerminalInput, EachKeyIsTakenWithoutEnterAndEchoedOnce) {
  type("a");
  EXPECT_EQ(read_bytes(master_, 1), "a");
  type("\r");
  EXPECT_EQ(read_bytes(master_, 1), "\r") << "Enter reads as a carriage return";
  type("q");
  const int status = exit_status();
  ASSERT_TRUE(WIFEXITED(status));
  expect_mode_restored();
}

TEST_F(TerminalInput, CtrlCEndsTheProgramAndRestoresTheTerminal) {
  type("\x03");
  const int status = exit_status();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  expect_mode_restored();
}

}  // namespace

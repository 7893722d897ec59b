// Standard output of the real (not captured) console: held back between
// characters, yet in order with standard error and the files written, and
// out before the program waits for input or ends; on a terminal also before
// a file is written.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/host/host_dos.h"
#include "dos/services.h"
#include "test_files.h"

namespace {

constexpr int WAIT_MS = 2000;
constexpr uint16_t STANDARD_INPUT = 0;
constexpr uint16_t STANDARD_ERROR = 2;

// What arrives on `fd` within WAIT_MS of each piece, until its writers close it.
std::string read_until_closed(int fd) {
  std::string data;
  pollfd ready = {fd, POLLIN, 0};
  char buffer[256];
  ssize_t got;
  while (poll(&ready, 1, WAIT_MS) == 1 && (got = read(fd, buffer, sizeof buffer)) > 0) {
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

void write_text(const char* text) {
  while (*text != 0) dos::write_char(static_cast<uint8_t>(*text++));
}

// Scratch paths for the programs the children run: set before the fork.
std::string file_path;
std::string pipe_path;

// A child whose standard output and standard error are one pipe and whose
// standard input is another; `program` runs in its machine.
class HeldOutput : public ::testing::Test {
 protected:
  void start(void (*program)()) {
    int output[2];
    int input[2];
    ASSERT_EQ(pipe(output), 0);
    ASSERT_EQ(pipe(input), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      dup2(output[1], STDERR_FILENO);
      for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
      dos::host::reset_machine(dos::host::MachineConfig{});
      program();
      dos::exit_process(0);
    }
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }

  void TearDown() override {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
};

TEST_F(HeldOutput, KeepsItsPlaceBeforeStandardError) {
  start([] {
    write_text("one ");
    const char error_text[] = "two ";
    dos::write_file(STANDARD_ERROR, reinterpret_cast<const uint8_t*>(error_text), 4);
    write_text("three");
  });
  EXPECT_EQ(read_until_closed(output_), "one two three");
}

TEST_F(HeldOutput, IsOutBeforeTheProgramWaitsForInput) {
  start([] {
    write_text("Proceed? ");
    uint8_t answer = 0;
    dos::read_file(STANDARD_INPUT, &answer, 1);
    write_text(answer == 'y' ? "yes" : "no");
  });
  // The question must arrive while the child waits, not only when it ends.
  pollfd ready = {output_, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, WAIT_MS), 1);
  char question[16] = {};
  ASSERT_EQ(read(output_, question, sizeof question), 9);
  EXPECT_EQ(std::string(question), "Proceed? ");
  ASSERT_EQ(write(input_, "y", 1), 1);
  EXPECT_EQ(read_until_closed(output_), "yes");
}

TEST_F(HeldOutput, KeepsItsPlaceAroundFilesWritten) {
  const test_support::ScratchFolder folder("held-output");
  file_path = (folder / "WRITTEN.TXT").string();
  start([] {
    write_text("one ");
    const dos::Result created = dos::create_file(file_path.c_str(), dos::ATTR_NORMAL);
    if (created.failed) return;
    dos::write_file(created.value, reinterpret_cast<const uint8_t*>("file"), 4);
    dos::close_file(created.value);
    write_text("two");
  });
  EXPECT_EQ(read_until_closed(output_), "one two");
}

// On a terminal a user watches the output, and a file written may keep them
// waiting: here the child writes into a pipe that nobody reads until it is
// full and waits there for good.
TEST(HeldOutputOnATerminal, IsOutBeforeAFileIsWritten) {
  const test_support::ScratchFolder folder("held-output");
  pipe_path = (folder / "FULL").string();
  ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
  int terminal = -1;
  int child_side = -1;
  ASSERT_EQ(openpty(&terminal, &child_side, nullptr, nullptr, nullptr), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(child_side, STDOUT_FILENO);
    dos::host::reset_machine(dos::host::MachineConfig{});
    write_text("Expanding ");
    const dos::Result pipe = dos::open_file(pipe_path.c_str(), 2);
    const std::vector<uint8_t> block(60000, 'x');
    while (!pipe.failed) dos::write_file(pipe.value, block.data(), static_cast<uint16_t>(block.size()));
    dos::exit_process(1);
  }
  close(child_side);
  std::string seen;
  pollfd ready = {terminal, POLLIN, 0};
  char buffer[64];
  ssize_t got;
  while (seen.size() < 10 && poll(&ready, 1, WAIT_MS) == 1 && (got = read(terminal, buffer, sizeof buffer)) > 0) {
    seen.append(buffer, static_cast<size_t>(got));
  }
  EXPECT_EQ(seen, "Expanding ");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(terminal);
}

TEST_F(HeldOutput, IsOutWhenTheProgramEnds) {
  start([] { write_text(std::string(10000, 'x').c_str()); });
  EXPECT_EQ(read_until_closed(output_), std::string(10000, 'x'));
}

}  // namespace

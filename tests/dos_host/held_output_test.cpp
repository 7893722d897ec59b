// Standard output of the real (not captured) console: held back between
// characters, yet in order with standard error and out before the program
// waits for input or ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dos/host/host_dos.h"
#include "dos/services.h"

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

TEST_F(HeldOutput, IsOutWhenTheProgramEnds) {
  start([] { write_text(std::string(10000, 'x').c_str()); });
  EXPECT_EQ(read_until_closed(output_), std::string(10000, 'x'));
}

}  // namespace

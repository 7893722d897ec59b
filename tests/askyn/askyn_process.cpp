#include "askyn_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr int TIMEOUT_MS = 5000;

std::string read_all(int fd) {
  std::string data;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

[[noreturn]] void exec_askyn(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  std::string program = ASKYN_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = words;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

std::string drain_terminal(int master_fd, int wait_ms) {
  std::string data;
  pollfd ready = {master_fd, POLLIN, 0};
  while (poll(&ready, 1, wait_ms) == 1 && (ready.revents & POLLIN)) {
    char buffer[4096];
    const ssize_t got = read(master_fd, buffer, sizeof buffer);
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

std::string read_terminal(int master_fd, size_t size, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string data;
  while (data.size() < size && std::chrono::steady_clock::now() < deadline) {
    data += drain_terminal(master_fd, 10);
  }
  return data;
}

bool wait_for_key_mode(int slave_fd, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  termios mode;
  while (tcgetattr(slave_fd, &mode) == 0 && (mode.c_lflag & ICANON)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int wait_for_exit(int pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

AskynRun run_askyn(const std::vector<std::string>& words, const std::string& keys,
                   bool with_terminal, int stdin_fd) {
  int keys_pipe[2];
  int output_pipe[2];
  if (pipe(keys_pipe) != 0 || pipe(output_pipe) != 0) return {-1, "", ""};
  int master = -1;
  int slave = -1;
  if (with_terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return {-1, "", ""};
  }

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // leaves the test's own terminal, if it has one
    if (with_terminal) ioctl(slave, TIOCSCTTY, 0);
    dup2(stdin_fd != -1 ? stdin_fd : keys_pipe[0], STDIN_FILENO);
    dup2(output_pipe[1], STDOUT_FILENO);
    const int inherited[] = {keys_pipe[0], keys_pipe[1], output_pipe[0], output_pipe[1], master, slave};
    for (const int fd : inherited) {
      if (fd > STDERR_FILENO) close(fd);
    }
    exec_askyn(words);
  }
  close(keys_pipe[0]);
  close(output_pipe[1]);
  // askyn may end before it reads the keys (a refused command line): the
  // write then fails with EPIPE instead of ending the test.
  signal(SIGPIPE, SIG_IGN);
  [[maybe_unused]] const ssize_t written = write(keys_pipe[1], keys.data(), keys.size());
  close(keys_pipe[1]);

  AskynRun run;
  run.exit_code = wait_for_exit(pid, TIMEOUT_MS);
  run.output = read_all(output_pipe[0]);
  close(output_pipe[0]);
  if (with_terminal) {
    run.screen = drain_terminal(master, 0);
    close(slave);
    close(master);
  }
  return run;
}

// Runs build/askyn as a process with the standard streams and terminal that a
// test chooses, and collects what it wrote.
#pragma once

#include <string>
#include <vector>

struct AskynRun {
  int exit_code;       // -1 when it did not end in time (it was killed)
  std::string output;  // standard output
  std::string screen;  // what reached the terminal, when it had one
};

// Standard input comes from `stdin_fd` when it is not -1, else from a pipe
// that holds `keys` and then ends. Standard output is a pipe. With
// `with_terminal` the process has a pseudo-terminal as its controlling
// terminal (its screen) but no standard stream on it; without, it has no
// terminal at all.
AskynRun run_askyn(const std::vector<std::string>& words, const std::string& keys,
                   bool with_terminal, int stdin_fd = -1);

// Reads what the terminal's master side has, waiting up to `wait_ms` for more.
std::string drain_terminal(int master_fd, int wait_ms);

// Reads from the terminal's master side until `size` bytes have come or
// `timeout_ms` has passed, so that a slow start on a busy machine is waited for.
std::string read_terminal(int master_fd, size_t size, int timeout_ms);

// Waits up to `timeout_ms` until the terminal on `slave_fd` reads single keys
// (canonical mode off): keys typed before then would be taken as a line.
bool wait_for_key_mode(int slave_fd, int timeout_ms);

// Waits for `pid` up to `timeout_ms`; kills it and returns -1 when it takes
// longer, else its exit code.
int wait_for_exit(int pid, int timeout_ms);

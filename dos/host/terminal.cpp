#include "dos/host/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

namespace dos::host {

namespace {

termios saved_mode;
volatile sig_atomic_t mode_changed = 0;

void restore_mode() {
  if (mode_changed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    mode_changed = 0;
  }
}

void restore_and_resend(int signal_number) {
  restore_mode();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Signals that end a program waiting for a key; a signal that the process
// ignores or handles itself is left alone.
void guard_terminating_signals() {
  static bool guarded = false;
  if (guarded) return;
  guarded = true;
  for (const int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction guard = {};
    guard.sa_handler = restore_and_resend;
    sigemptyset(&guard.sa_mask);
    sigaction(signal_number, &guard, nullptr);
  }
}

int read_byte(int fd) {
  uint8_t byte;
  for (;;) {
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return END_OF_INPUT;
  }
}

}  // namespace

int read_input_byte(bool break_checks) {
  termios key_mode;
  if (tcgetattr(STDIN_FILENO, &key_mode) != 0) return read_byte(STDIN_FILENO);

  guard_terminating_signals();
  saved_mode = key_mode;
  key_mode.c_lflag &= ~(ICANON | ECHO);
  if (!break_checks) key_mode.c_lflag &= ~ISIG;
  key_mode.c_iflag &= ~ICRNL;
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  mode_changed = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
  const int byte = read_byte(STDIN_FILENO);
  restore_mode();
  return byte;
}

int screen_fd() {
  static const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return fd;
}

}  // namespace dos::host

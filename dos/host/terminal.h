// The host terminal behind the DOS console: key presses and the screen.
#pragma once

namespace dos::host {

constexpr int END_OF_INPUT = -1;

// One byte from standard input, or END_OF_INPUT. From a terminal: a single
// key press, without Enter and without the terminal's own echo; Enter reads
// as a carriage return. With `break_checks` Ctrl-C ends the program (as DOS's
// Ctrl-Break check does), otherwise it arrives as byte 3. The terminal's mode
// is restored after the key, and also when a signal ends the program.
int read_input_byte(bool break_checks);

// The controlling terminal, opened for writing on first use; -1 without one.
int screen_fd();

}  // namespace dos::host

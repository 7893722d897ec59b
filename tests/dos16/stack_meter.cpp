// Linked into a measuring build of MELDOR.EXE with --wrap of exit_process:
// before the process ends, reports how deep the stack went. The start-up code
// clears the stack, so the lowest non-zero byte marks the deepest use (a
// measure that can only err low by the zero bytes of the deepest frame).
#include "dos/services.h"

extern "C" uint8_t __stack_bottom[];
extern "C" uint8_t __stack_top[];

extern "C" [[noreturn]] void __real__ZN3dos12exit_processEh(uint8_t code);

extern "C" [[noreturn]] void __wrap__ZN3dos12exit_processEh(uint8_t code) {
  const uint8_t* deepest = __stack_bottom;
  while (deepest < __stack_top && *deepest == 0) ++deepest;
  uint32_t used = static_cast<uint32_t>(__stack_top - deepest);
  char text[24] = "stack used: ";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + used % 10);
    used /= 10;
  } while (used != 0);
  int length = 12;
  while (n > 0) text[length++] = digits[--n];
  text[length++] = '\r';
  text[length++] = '\n';
  dos::write_file(dos::STDOUT_HANDLE, reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(length));
  __real__ZN3dos12exit_processEh(code);
}

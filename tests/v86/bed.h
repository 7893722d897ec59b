// What the parts of the monitor share: the interrupt frame, access to the
// program's memory, and the run's end.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "dos/little_endian.h"

namespace bed {

// What entry.asm leaves on the monitor's stack for handle_interrupt: the
// general registers (PUSHAD order), vector and error code, then what the
// processor pushes on an interrupt from virtual 8086 mode.
struct Frame {
  uint32_t edi, esi, ebp, esp_at_pushad, ebx, edx, ecx, eax;
  uint32_t vector, error_code;
  uint32_t eip, cs, eflags, esp, ss, es, ds, fs, gs;
};

constexpr uint32_t FLAG_CARRY = 0x0001;
constexpr uint32_t FLAG_INTERRUPT = 0x0200;
constexpr uint32_t FLAG_IOPL_3 = 0x3000;
constexpr uint32_t FLAG_VM = 0x20000;

inline uint8_t high_byte(uint32_t reg) { return static_cast<uint8_t>(reg >> 8); }
inline uint8_t low_byte(uint32_t reg) { return static_cast<uint8_t>(reg); }
inline void set_word(uint32_t& reg, uint16_t value) { reg = (reg & 0xFFFF0000u) | value; }
inline void set_low_byte(uint32_t& reg, uint8_t value) { reg = (reg & 0xFFFFFF00u) | value; }

// The program's memory as the monitor sees it: identity-mapped, the linear
// address of segment:offset (no wrap at 1 MB: the A20 gate is open).
inline uint8_t* linear(uint32_t segment, uint32_t offset) {
  return reinterpret_cast<uint8_t*>(((segment & 0xFFFF) << 4) + (offset & 0xFFFF));
}
inline uint16_t get_word(const uint8_t* p) { return dos::le16(p); }
inline void put_word(uint8_t* p, uint16_t v) { dos::put_le16(p, v); }

// The program's standard output and the screen (video BIOS teletype).
void record_stdout(uint8_t c);
void record_screen(uint8_t c);

// Ends the run: the caller has written the "end" line; this reports the
// streams, the files and the memory chain, then stops the machine.
[[noreturn]] void finish_run();

// Reports an end of the run that is no exit (a fault, a key that is not
// there, an unserved call, the budget spent) with the registers, then
// finishes the run.
[[noreturn]] void end_abnormally(const char* kind, const char* detail, const Frame& frame);

}  // namespace bed

extern "C" {
void* memcpy(void* to, const void* from, size_t n);
void* memmove(void* to, const void* from, size_t n);
void* memset(void* to, int value, size_t n);
int memcmp(const void* a, const void* b, size_t n);
[[noreturn]] void enter_v86(bed::Frame* frame);
[[noreturn]] void stop_machine();
}

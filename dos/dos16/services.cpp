// The DOS services over INT 21h (and the video BIOS for the screen echo).
#include "dos/services.h"

#include "dos/dos16/dos_call.h"
#include "dos/dos16/process_entry.h"

namespace dos {

namespace {

using dos16::Registers;

// The value for a register that the service does not read: whatever the
// register holds, with no instruction to set it.
inline uint16_t unread() {
  uint16_t any;
  asm volatile("" : "=r"(any));
  return any;
}

[[gnu::always_inline]] inline Registers call(uint16_t ax, uint16_t bx = unread(), uint16_t cx = unread(),
                                             uint16_t dx = unread()) {
  Registers r{ax, bx, cx, dx, false};
  dos16::int21(r);
  return r;
}

// A call that takes DS:DX, pointing at `data`.
template <typename T>
[[gnu::always_inline]] inline Registers call_with_data(uint16_t ax, FarPtr<T> data, uint16_t bx = unread(),
                                                       uint16_t cx = unread()) {
  Registers r{ax, bx, cx, 0, false};
  dos16::int21_with_data(r, data);
  return r;
}

Result result_of(const Registers& r) { return {r.carry, r.ax}; }

// DOS's character input cannot tell that a redirected standard input has
// ended: it waits for the keyboard, or hands back the last byte again. Keys
// from a file are therefore read as bytes, and the end of the file answers
// N, as on the host. NUL holds no key at all: it answers N at once (reading
// it would give nothing on DOS, and zero bytes for ever in some emulators).
constexpr uint8_t KEY_AT_END_OF_INPUT = 'N';

enum class KeySource : uint8_t { CONSOLE, FILE, NOTHING };

KeySource standard_input_source() {
  const Result info = get_device_information(STDIN_HANDLE);
  if (info.failed) return KeySource::CONSOLE;
  if (!(info.value & DEVICE_IS_DEVICE)) return KeySource::FILE;
  return (info.value & DEVICE_NUL) ? KeySource::NOTHING : KeySource::CONSOLE;
}

uint8_t key_from_file() {
  uint8_t key;
  const Result got = read_file(STDIN_HANDLE, &key, 1);
  return (got.failed || got.value == 0) ? KEY_AT_END_OF_INPUT : key;
}

// A key from redirected standard input.
uint8_t key_without_console(KeySource source) {
  return source == KeySource::FILE ? key_from_file() : KEY_AT_END_OF_INPUT;
}

}  // namespace

uint8_t read_char_echo() {
  const KeySource source = standard_input_source();
  if (source == KeySource::CONSOLE) return static_cast<uint8_t>(call(0x0100).ax);
  const uint8_t key = key_without_console(source);
  write_char(key);
  return key;
}

void write_char(uint8_t c) { call(0x0200, unread(), unread(), c); }

uint8_t read_char_direct() {
  const KeySource source = standard_input_source();
  return source == KeySource::CONSOLE ? static_cast<uint8_t>(call(0x0700).ax) : key_without_console(source);
}

void set_dta(FarPtr<uint8_t> dta) { call_with_data(0x1A00, dta); }

FarPtr<uint8_t> get_dta() {
  // Answered in ES:BX.
  uint16_t ax = 0x2F00, offset, segment;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %[segment]\n\t"
      "popw %%es"
      : "+a"(ax), "=b"(offset), [segment] "=&r"(segment)
      :
      : "memory");
  return FarPtr<uint8_t>(segment, offset);
}

Version get_version() {
  const Registers r = call(0x3000);
  return {static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.ax >> 8)};
}

Result make_directory(FarPtr<const char> path) { return result_of(call_with_data(0x3900, path)); }

Result create_file(FarPtr<const char> path, uint16_t attribute) {
  return result_of(call_with_data(0x3C00, path, unread(), attribute));
}

Result create_new_file(FarPtr<const char> path, uint16_t attribute) {
  return result_of(call_with_data(0x5B00, path, unread(), attribute));
}

Result open_file(FarPtr<const char> path, uint8_t access_mode) {
  return result_of(call_with_data(static_cast<uint16_t>(0x3D00 | access_mode), path));
}

Result close_file(uint16_t handle) { return result_of(call(0x3E00, handle)); }

Result read_file(uint16_t handle, FarPtr<uint8_t> buffer, uint16_t count) {
  return result_of(call_with_data(0x3F00, buffer, handle, count));
}

Result write_file(uint16_t handle, FarPtr<const uint8_t> buffer, uint16_t count) {
  return result_of(call_with_data(0x4000, buffer, handle, count));
}

Result delete_file(FarPtr<const char> path) { return result_of(call_with_data(0x4100, path)); }

Result rename_file(FarPtr<const char> from, FarPtr<const char> to) {
  // The old name in DS:DX, the new one in ES:DI.
  uint16_t ax = 0x5600;
  uint32_t edx = from.dword();
  bool carry;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %[to_segment], %%es\n\t"
      "pushl %%edx\n\t"
      "popw %%dx\n\t"
      "popw %%ds\n\t"
      "int $0x21\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+a"(ax), "+d"(edx), "=@ccc"(carry)
      : [to_segment] "r"(to.segment()), "D"(to.offset())
      : "memory");
  return {carry, ax};
}

SeekResult seek(uint16_t handle, uint32_t offset, SeekMethod method) {
  const Registers r = call(static_cast<uint16_t>(0x4200 | method), handle, static_cast<uint16_t>(offset >> 16),
                           static_cast<uint16_t>(offset));
  if (r.carry) return {true, r.ax, 0};
  return {false, 0, (static_cast<uint32_t>(r.dx) << 16) | r.ax};
}

Result get_device_information(uint16_t handle) {
  const Registers r = call(0x4400, handle);
  return {r.carry, r.carry ? r.ax : r.dx};
}

AllocResult allocate_memory(uint16_t paragraphs) {
  const Registers r = call(0x4800, paragraphs);
  return {r.carry, r.ax, r.bx};
}

AllocResult resize_memory(uint16_t segment, uint16_t paragraphs) {
  // The block is named by ES.
  uint16_t ax = 0x4A00, bx = paragraphs;
  bool carry;
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(ax), "+b"(bx), "=@ccc"(carry)
      : [segment] "r"(segment)
      : "cx", "dx", "memory");
  return {carry, ax, bx};
}

void exit_process(uint8_t code) {
  call(static_cast<uint16_t>(0x4C00 | code));
  __builtin_unreachable();
}

Result find_first(FarPtr<const char> path, uint16_t attributes) {
  return result_of(call_with_data(0x4E00, path, unread(), attributes));
}

Result set_file_date_time(uint16_t handle, uint16_t date, uint16_t time) {
  return result_of(call(0x5701, handle, time, date));
}

// Kept from the program's entry rather than asked of DOS: 62h is not there
// before DOS 3, and DOS 2 programs need their PSP too.
uint16_t get_psp() { return dos16_psp_segment; }

void write_screen_char(uint8_t c) {
  // Video BIOS teletype output on the active page (function 0Fh gives it in
  // BH): writes at the cursor, advances, wraps and scrolls, and interprets
  // bell, backspace, CR and LF.
  // Some video BIOSes destroy BP and DS while they scroll: both are saved.
  const uint16_t character = c;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "movb $0x0F, %%ah\n\t"
      "int $0x10\n\t"
      "movw %[character], %%ax\n\t"
      "movb $0x0E, %%ah\n\t"
      "movb $0x07, %%bl\n\t"
      "int $0x10\n\t"
      "popw %%ds\n\t"
      "popl %%ebp"
      :
      : [character] "S"(character)
      : "ax", "bx", "cx", "dx", "memory");
}

}  // namespace dos

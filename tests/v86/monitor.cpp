// The monitor's main line: loads the run, enters the program in virtual
// 8086 mode and serves its interrupts; reports how the run ended, with the
// program's output, files and memory.
#include "tests/v86/bed.h"
#include "tests/v86/dos.h"
#include "tests/v86/dos_services.h"
#include "tests/v86/file_set.h"
#include "tests/v86/loader.h"
#include "tests/v86/memory_chain.h"
#include "tests/v86/report.h"
#include "tests/v86/run_image.h"

namespace bed {

namespace {

constexpr uint32_t TIMER_VECTOR = 0x50;
constexpr uint32_t STREAM_SIZE = 1 << 20;

struct Stream {
  uint8_t bytes[STREAM_SIZE];
  uint32_t length;
  bool overflowed;
  void add(uint8_t c) {
    if (length < STREAM_SIZE) bytes[length++] = c;
    else overflowed = true;
  }
};

Stream stdout_stream, screen_stream;
uint32_t ticks = 0;
Frame start_frame;

const char* const EXCEPTION_NAMES[20] = {"#DE", "#DB", "NMI", "#BP", "#OF", "#BR", "#UD", "#NM", "#DF", "#MF",
                                         "#TS", "#NP", "#SS", "#GP", "#PF", "#15", "#MF", "#AC", "#MC", "#XM"};

void report_registers(const Frame& f) {
  report::begin("registers");
  const char* names[] = {" eax=", " ebx=", " ecx=", " edx=", " esi=", " edi=", " ebp=", " esp=", " eflags="};
  const uint32_t values[] = {f.eax, f.ebx, f.ecx, f.edx, f.esi, f.edi, f.ebp, f.esp, f.eflags};
  for (int i = 0; i < 9; ++i) {
    report::text(names[i]);
    report::hex(values[i], 8);
  }
  const char* segment_names[] = {" cs=", " ds=", " es=", " fs=", " gs=", " ss="};
  const uint32_t segments[] = {f.cs, f.ds, f.es, f.fs, f.gs, f.ss};
  for (int i = 0; i < 6; ++i) {
    report::text(segment_names[i]);
    report::hex(segments[i], 4);
  }
  report::end();
  report::begin("code ");
  report::hex_bytes(linear(f.cs, f.eip), 16);
  report::end();
}

// What a fault in virtual 8086 mode means, from the instruction at CS:IP.
const char* fault_kind(const Frame& f) {
  if (f.vector == 6) return "invalid-opcode";
  if (f.vector == 13 && (f.error_code & 2)) return "unserved-interrupt";  // INT n without a gate
  if (f.vector != 12 && f.vector != 13) return "exception";
  const uint8_t* code = linear(f.cs, f.eip);
  for (int i = 0; i < 15; ++i, ++code) {
    const uint8_t c = *code;
    const bool prefix = c == 0x26 || c == 0x2E || c == 0x36 || c == 0x3E || c == 0x64 || c == 0x65 || c == 0x66 ||
                        c == 0x67 || c == 0xF0 || c == 0xF2 || c == 0xF3;
    if (prefix) continue;
    if ((c >= 0xE4 && c <= 0xE7) || (c >= 0xEC && c <= 0xEF) || (c >= 0x6C && c <= 0x6F)) return "io-access";
    if (c == 0xF4 || (c == 0x0F && (code[1] <= 0x01 || code[1] == 0x06 || (code[1] & 0xF0) == 0x20 ||
                                    code[1] == 0x08 || code[1] == 0x09 || code[1] == 0x30 || code[1] == 0x32)))
      return "privileged-instruction";
    break;
  }
  return "limit-overrun";
}

// Ends an end line with the program's CS:IP, then reports its registers and
// ends the run.
[[noreturn]] void end_at(const Frame& f) {
  report::text(" at ");
  report::hex(f.cs, 4);
  report::text(":");
  report::hex(f.eip, 4);
  report::end();
  report_registers(f);
  finish_run();
}

[[noreturn]] void fault(const Frame& f) {
  if (!(f.eflags & FLAG_VM)) {
    report::begin("end monitor-fault ");
    report::text(f.vector < 20 ? EXCEPTION_NAMES[f.vector] : "?");
    report::text(" at ");
    report::hex(f.eip, 8);
    report::end();
    finish_run();
  }
  report::begin("end fault ");
  report::text(fault_kind(f));
  report::text(" ");
  report::text(f.vector < 20 ? EXCEPTION_NAMES[f.vector] : "?");
  report::text(" error=");
  report::hex(f.error_code, 4);
  end_at(f);
}

void timer_tick(const Frame& f) {
  asm volatile("outb %0, $0x20" : : "a"(static_cast<uint8_t>(0x20)));  // end of interrupt
  if (++ticks > run_image().budget_ticks && (f.eflags & FLAG_VM)) {
    end_abnormally("budget", "the instruction budget is spent", f);
  }
}

void report_files() {
  for (uint32_t i = 0; const Node* node = node_at(i); ++i) {
    if (!node->present) continue;
    report::begin(node->attribute & ATTRIBUTE_DIRECTORY ? "dir " : "file ");
    report::text(node->path);
    report::text(" ");
    report::hex(node->attribute, 2);
    report::text(" ");
    report::hex(node->date, 4);
    report::text(" ");
    report::hex(node->time, 4);
    report::text(" ");
    report::hex(node->size, 8);
    report::end();
    if (node->attribute & ATTRIBUTE_DIRECTORY) continue;
    // Contents the program never wrote are still the run image's: the
    // runner has them, so only their length is told.
    if (contents_in_run_image(*node)) {
      report::begin("same");
      report::end();
    } else {
      report::hex_lines("data", node->data, node->size);
    }
  }
}

void report_stream(const char* tag, const Stream& s) {
  report::hex_lines(tag, s.bytes, s.length);
  if (s.overflowed) {
    report::begin(tag);
    report::text("-overflowed");
    report::end();
  }
}

}  // namespace

void record_stdout(uint8_t c) { stdout_stream.add(c); }
void record_screen(uint8_t c) { screen_stream.add(c); }

void finish_run() {
  report_stream("stdout", stdout_stream);
  report_stream("screen", screen_stream);
  report_files();
  if (driver_bytes_written() != 0) {
    report::begin("device-written ");
    report::hex(driver_bytes_written(), 8);
    report::end();
  }
  report_memory_chain();
  report::begin("done");
  report::end();
  stop_machine();
}

void end_abnormally(const char* kind, const char* detail, const Frame& f) {
  report::begin("end ");
  report::text(kind);
  report::text(" ");
  report::text(detail);
  end_at(f);
}

}  // namespace bed

extern "C" void handle_interrupt(bed::Frame* frame) {
  using namespace bed;
  Frame& f = *frame;
  switch (f.vector) {
    case 0x10: serve_video(f); break;
    case 0x20: serve_terminate(f);
    case 0x21: serve_dos(f); break;
    case TIMER_VECTOR: timer_tick(f); break;
    default: fault(f);
  }
}

extern "C" [[noreturn]] void monitor_main() {
  using namespace bed;
  load_run_image();
  const RunImage& image = run_image();
  if (memcmp(image.magic, "V86BED1", 8) != 0) {
    report::begin("end no-run-image");
    report::end();
    stop_machine();
  }
  load_file_set();
  init_memory_chain(static_cast<uint16_t>(image.memory_top));
  load_program(start_frame);
  set_dta(program_psp(), 0x80);
  report::begin("started psp=");
  report::hex(program_psp(), 4);
  report::end();
  enter_v86(&start_frame);
}

extern "C" {
void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  while (n-- != 0) *d++ = *s++;
  return to;
}
void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  if (d <= s) return memcpy(to, from, n);
  while (n-- != 0) d[n] = s[n];
  return to;
}
void* memset(void* to, int value, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  while (n-- != 0) *d++ = static_cast<uint8_t>(value);
  return to;
}
int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (; n != 0; --n, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}
}

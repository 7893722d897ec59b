// INT 21h (the functions that are not about files), INT 20h and the video
// BIOS functions of INT 10h.
#include "tests/v86/dos.h"

#include "tests/v86/dos_services.h"
#include "tests/v86/loader.h"
#include "tests/v86/memory_chain.h"
#include "tests/v86/report.h"
#include "tests/v86/run_image.h"

namespace bed {

namespace {

[[noreturn]] void exit_program(uint8_t code) {
  report::begin("end exit ");
  report::hex(code, 2);
  report::end();
  finish_run();
}

[[noreturn]] void unserved(const char* what, const Frame& f) {
  end_abnormally("unserved", what, f);
}

void memory_result(Frame& f, const Allocation& a) {
  if (a.error == 0) return succeed(f, a.segment);
  if (a.error == 8) set_word(f.ebx, a.largest);
  fail(f, a.error);
}

void print_string(const Frame& f) {
  for (const uint8_t* p = linear(f.ds, f.edx); *p != '$'; ++p) record_stdout(*p);
}

}  // namespace

void serve_dos(Frame& f) {
  if (serve_file_function(f)) return;
  const RunImage& image = run_image();
  switch (high_byte(f.eax)) {
    case 0x01: {  // character input with echo
      const uint8_t key = next_key(f);
      record_stdout(key);
      set_low_byte(f.eax, key);
      break;
    }
    case 0x02: record_stdout(low_byte(f.edx)); break;
    case 0x07:  // character input without echo
    case 0x08: set_low_byte(f.eax, next_key(f)); break;
    case 0x09: print_string(f); break;
    case 0x1A: set_dta(static_cast<uint16_t>(f.ds), static_cast<uint16_t>(f.edx)); break;
    case 0x2F: {
      const uint32_t dta = current_dta();
      f.es = dta >> 16;
      set_word(f.ebx, static_cast<uint16_t>(dta));
      break;
    }
    case 0x30:
      set_word(f.eax, static_cast<uint16_t>(image.dos_major | (image.dos_minor << 8)));
      set_word(f.ebx, 0);
      set_word(f.ecx, 0);
      break;
    case 0x48: memory_result(f, allocate(static_cast<uint16_t>(f.ebx), program_psp(), Placement(image.placement))); break;
    case 0x49: memory_result(f, release(static_cast<uint16_t>(f.es))); break;
    case 0x4A: memory_result(f, resize(static_cast<uint16_t>(f.es), static_cast<uint16_t>(f.ebx))); break;
    case 0x4C: exit_program(low_byte(f.eax));
    case 0x62:
      if (image.dos_major < 3) unserved("INT 21h function 62h, which DOS 2 does not have", f);
      set_word(f.ebx, program_psp());
      break;
    default: unserved("INT 21h function", f);
  }
}

void serve_terminate(const Frame&) { exit_program(0); }

// Mode 3 (80 columns of text), page 0; teletype output goes to the screen.
void serve_video(Frame& f) {
  switch (high_byte(f.eax)) {
    case 0x0E: record_screen(low_byte(f.eax)); break;
    case 0x0F: set_word(f.eax, 0x5003); set_word(f.ebx, static_cast<uint16_t>(f.ebx & 0x00FF)); break;
    default: unserved("INT 10h function", f);
  }
}

}  // namespace bed

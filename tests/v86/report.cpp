#include "tests/v86/report.h"

namespace bed::report {

namespace {

constexpr uint16_t PORT_E9 = 0xE9;
constexpr uint32_t BYTES_PER_LINE = 64;

void out(uint8_t c) { asm volatile("outb %0, %1" : : "a"(c), "Nd"(PORT_E9)); }

}  // namespace

void text(const char* s) {
  for (; *s != 0; ++s) out(static_cast<uint8_t>(*s));
}

void begin(const char* tag) {
  text("V86: ");
  text(tag);
}

void hex(uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out("0123456789ABCDEF"[(value >> shift) & 15]);
}

void hex_bytes(const uint8_t* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) hex(data[i], 2);
}

void end() { out('\n'); }

void hex_lines(const char* tag, const uint8_t* data, uint32_t count) {
  uint32_t done = 0;
  do {
    const uint32_t part = count - done < BYTES_PER_LINE ? count - done : BYTES_PER_LINE;
    begin(tag);
    text(" ");
    hex_bytes(data + done, part);
    end();
    done += part;
  } while (done < count);
}

}  // namespace bed::report

// CRC-16 in the DOS program: the table filled at start-up, and one lookup
// per byte (the 512-byte table is all the program can spare).
#include "sfx/crc16.h"

namespace sfx {

uint16_t CRC16_TABLE[256];

namespace {

[[gnu::constructor]] void fill_crc16_table() {
  for (uint16_t i = 0; i < 256; ++i) {
    uint16_t entry = i;
    for (uint16_t bit = 0; bit < 8; ++bit) {
      entry = (entry & 1) ? static_cast<uint16_t>((entry >> 1) ^ 0xA001) : static_cast<uint16_t>(entry >> 1);
    }
    CRC16_TABLE[i] = entry;
  }
}

}  // namespace

// Five instructions a byte, two bytes a turn: the data through GS, the
// table in DS; an odd byte first.
uint16_t crc16_update(uint16_t crc, uint16_t count, dos::FarPtr<const uint8_t> data) {
  if (count == 0) return crc;
  uint16_t offset = data.offset();
  uint32_t index;
  uint16_t bytes;
  asm volatile(
      "movw %[segment], %%gs\n\t"
      "shrw $1, %%cx\n\t"
      "jnc 2f\n\t"
      "lodsb %%gs:(%%si), %%al\n\t"
      "xorb %%bl, %%al\n\t"
      "movzbl %%al, %%edi\n\t"
      "movzbw %%bh, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n"
      "2:\n\t"
      "jcxz 3f\n"
      "1:\n\t"
      "lodsw %%gs:(%%si), %%ax\n\t"
      "xorb %%bl, %%al\n\t"
      "movzbl %%al, %%edi\n\t"
      "movzbw %%bh, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n\t"
      "xorb %%bl, %%ah\n\t"
      "movzbl %%ah, %%edi\n\t"
      "movzbw %%bh, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n\t"
      "loop 1b\n"
      "3:"
      : "+b"(crc), "+c"(count), "+S"(offset), "=&D"(index), "=&a"(bytes)
      : [segment] "r"(data.segment()), [table] "i"(CRC16_TABLE)
      : "cc", "memory");
  return crc;
}

}  // namespace sfx

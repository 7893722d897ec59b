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

// Four instructions a byte, two words a turn: the data through GS, the table
// in DS. A word takes two lookups, the second indexed by the word's high byte
// and the first lookup's low byte. An odd byte first; an odd word enters the
// turn at its second word.
uint16_t crc16_update(uint16_t crc, uint16_t count, dos::FarPtr<const uint8_t> data) {
  if (count == 0) return crc;
  uint16_t offset = data.offset();
  uint32_t index;
  uint16_t entry;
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
      "shrw $1, %%cx\n\t"
      "jnc 4f\n\t"
      "subw $2, %%si\n\t"
      "incw %%cx\n\t"
      "jmp 3f\n"
      "4:\n\t"
      "jcxz 5f\n"
      "1:\n\t"
      "xorw %%gs:(%%si), %%bx\n\t"
      "movzbl %%bl, %%edi\n\t"
      "movw %c[table](,%%edi,2), %%ax\n\t"
      "xorb %%bh, %%al\n\t"
      "movzbl %%al, %%edi\n\t"
      "movzbw %%ah, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n"
      "3:\n\t"
      "xorw %%gs:2(%%si), %%bx\n\t"
      "movzbl %%bl, %%edi\n\t"
      "movw %c[table](,%%edi,2), %%ax\n\t"
      "xorb %%bh, %%al\n\t"
      "movzbl %%al, %%edi\n\t"
      "movzbw %%ah, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n\t"
      "addw $4, %%si\n\t"
      "loop 1b\n"
      "5:"
      : "+b"(crc), "+c"(count), "+S"(offset), "=&D"(index), "=&a"(entry)
      : [segment] "r"(data.segment()), [table] "i"(CRC16_TABLE)
      : "cc", "memory");
  return crc;
}

}  // namespace sfx

// far_pointer() and the 4 GB data segment behind it.
//
// A decoder step reads the input buffer, writes the output buffer and works on
// the state block in one call: three DOS blocks that no 64 KB segment covers.
// So at start-up DS and ES get a 4 GB limit ("flat real mode": one load in
// protected mode, then straight back to real mode and the program's own
// segment). Real-mode loads of a segment register change only its base, so
// the limit stays for the run, and a far pointer is the 32-bit distance from
// the program's segment to the memory it names.
#include "dos/far_pointer.h"
#include "dos16/startup_hooks.h"

namespace dos {

uint8_t* far_pointer(uint16_t segment, uint16_t offset) {
  const uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
  return reinterpret_cast<uint8_t*>(linear - near_base());
}

}  // namespace dos

namespace dos16 {

namespace {

// Null descriptor, then a writable data segment with base 0 and a 4 GB limit.
alignas(8) const uint32_t FLAT_GDT[4] = {0, 0, 0x0000FFFF, 0x008F9200};
constexpr uint16_t FLAT_SELECTOR = 8;

struct __attribute__((packed)) GdtRegister {
  uint16_t limit;
  uint32_t base;
};

bool in_virtual_8086_mode() {
  uint16_t machine_status;
  asm("smsw %0" : "=r"(machine_status));
  return (machine_status & 1) != 0;
}

}  // namespace

bool prepare_far_memory() {
  // Under a memory manager (virtual 8086 mode) the switch is not ours to make.
  if (in_virtual_8086_mode()) return false;
  const GdtRegister gdt = {sizeof(FLAT_GDT) - 1, dos::near_base() + reinterpret_cast<uint32_t>(FLAT_GDT)};
  asm volatile(
      "movw %%ds, %%dx\n\t"
      "cli\n\t"
      "lgdtl %[gdt]\n\t"
      "movl %%cr0, %%eax\n\t"
      "orb $1, %%al\n\t"
      "movl %%eax, %%cr0\n\t"
      "jmp 1f\n"
      "1:\n\t"
      "movw %[selector], %%cx\n\t"
      "movw %%cx, %%ds\n\t"
      "movw %%cx, %%es\n\t"
      "andb $0xFE, %%al\n\t"
      "movl %%eax, %%cr0\n\t"
      "jmp 2f\n"
      "2:\n\t"
      "movw %%dx, %%ds\n\t"
      "movw %%dx, %%es\n\t"
      "sti"
      :
      : [gdt] "m"(gdt), [selector] "i"(FLAT_SELECTOR)
      : "eax", "ecx", "edx", "memory");
  return true;
}

}  // namespace dos16

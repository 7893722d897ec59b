// far_pointer() and the 4 GB data segment behind it.
//
// A decoder step reads the input buffer, writes the output buffer and works on
// the state block in one call: three DOS blocks that no 64 KB segment covers.
// So at start-up the data segment registers get a 4 GB limit ("flat real
// mode": one load in protected mode, then straight back to real mode and the
// program's own segment), and a far pointer is the 32-bit distance from the
// program's segment to the memory it names. SS is widened too: the compiler
// reaches data through EBP, which addresses by SS. Real-mode loads of a
// segment register change only its base, but a driver that passes through
// protected mode during a DOS call may come back with 64 KB limits, so the
// limits are widened again after every DOS call.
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

// Set once the processor has been found in real mode and the limits widened:
// only then may they be widened again (in virtual 8086 mode the switch would
// fault).
bool limits_widened = false;

void load_flat_limits() {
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
      "movw %%cx, %%fs\n\t"
      "movw %%cx, %%gs\n\t"
      "movw %%cx, %%ss\n\t"
      "andb $0xFE, %%al\n\t"
      "movl %%eax, %%cr0\n\t"
      "jmp 2f\n"
      "2:\n\t"
      "movw %%dx, %%ds\n\t"
      "movw %%dx, %%es\n\t"
      "movw %%dx, %%fs\n\t"
      "movw %%dx, %%gs\n\t"
      "movw %%dx, %%ss\n\t"
      "sti"
      :
      : [gdt] "m"(gdt), [selector] "i"(FLAT_SELECTOR)
      : "eax", "ecx", "edx", "memory");
}

}  // namespace

void widen_segment_limits() {
  if (limits_widened) load_flat_limits();
}

bool prepare_far_memory() {
  // Under a memory manager (virtual 8086 mode) the switch is not ours to make.
  if (in_virtual_8086_mode()) return false;
  load_flat_limits();
  limits_widened = true;
  return true;
}

}  // namespace dos16

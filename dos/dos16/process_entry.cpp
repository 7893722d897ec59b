// Process entry of the DOS programs.
//
// DOS enters with CS:IP and SS:SP from the MZ header, DS and ES holding the
// program segment prefix. The entry copies the command tail out of the PSP,
// makes DS, ES and SS equal to CS (one segment for code, data and stack, all
// inside the program's first 16 KB), clears the BSS and the stack (so that
// the stack's depth can be measured) and calls dos16_start_program, which
// runs the start-up functions ([[gnu::constructor]]: tables filled before
// the program starts) and then the program.
#include "dos/dos16/process_entry.h"
#include "dos/program_main.h"
#include "dos/services.h"

#if defined(DOS16_SPLIT_ARGUMENTS)
namespace dos16 {

constexpr uint16_t COMMAND_TAIL_BYTES = 128;  // PSP 80h to FFh: length byte, text, CR
constexpr int MAX_ARGUMENTS = COMMAND_TAIL_BYTES / 2 + 1;

}  // namespace dos16
#endif

// A program built with DOS16_SPLIT_ARGUMENTS gets the words of its command
// tail as argc and argv; the others (the extractor reads the tail from the
// program segment prefix itself) get none and spare the copy and the table.
#if defined(DOS16_SPLIT_ARGUMENTS)
#define DOS16_COPY_COMMAND_TAIL \
  "  movw $0x80, %si\n"        \
  "  movl $dos16_command_tail, %edi\n" \
  "  movl $128, %ecx\n"        \
  "  rep movsb\n"
#else
#define DOS16_COPY_COMMAND_TAIL ""
#endif

extern "C" {
// The program segment prefix, as DOS enters with it in DS: function 62h,
// which would tell it later, came only with DOS 3.
uint16_t dos16_psp_segment;
#if defined(DOS16_SPLIT_ARGUMENTS)
uint8_t dos16_command_tail[dos16::COMMAND_TAIL_BYTES];
#endif
[[noreturn]] void dos16_start_program();
extern void (*const __init_array_start[])();
extern void (*const __init_array_end[])();
}

asm(R"(
  .section .text.entry, "ax"
  .globl _start
_start:
  cld
  # The programs use 386 instructions. Before the first of them: an 8086
  # keeps flag bits 12 to 15 set and a 286 in real mode keeps them clear;
  # either gets a message and exit code 255 instead of a hang.
  pushfw
  popw %ax
  movw %ax, %cx
  orw $0xF000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  pushw %cx
  popfw
  andw $0xF000, %ax
  jz 1f
  cmpw $0xF000, %ax
  jne 2f
1:
  pushw %cs
  popw %ds
  movw $needs_386_message, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4CFF, %ax
  int $0x21
needs_386_message:
  .ascii "Needs a 386\r\n$"
2:
  movw %cs, %ax
  movw %ax, %es
  movl $__bss_start, %edi
  movl $__stack_top, %ecx
  subl %edi, %ecx
  xorb %al, %al
  rep stosb
  movw %ds, %es:dos16_psp_segment
)" DOS16_COPY_COMMAND_TAIL R"(
  movw %cs, %ax
  movw %ax, %ds
  cli
  movw %ax, %ss
  movl $__stack_top, %esp
  sti
  calll dos16_start_program
)");

#if defined(DOS16_SPLIT_ARGUMENTS)
namespace {

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

// Splits the copied tail in place at blanks; the words end at the CR.
int split_command_tail(char** argv) {
  static char program_name[] = "";
  uint8_t* text = dos16_command_tail + 1;
  const uint8_t* end = text + (dos16_command_tail[0] < dos16::COMMAND_TAIL_BYTES - 2 ? dos16_command_tail[0] : dos16::COMMAND_TAIL_BYTES - 2);
  int argc = 0;
  argv[argc++] = program_name;
  uint8_t* p = text;
  while (p < end && *p != '\r') {
    if (is_blank(*p)) {
      *p++ = 0;
      continue;
    }
    argv[argc++] = reinterpret_cast<char*>(p);
    while (p < end && *p != '\r' && !is_blank(*p)) ++p;
  }
  *p = 0;
  argv[argc] = nullptr;
  return argc;
}

}  // namespace
#endif

void dos16_start_program() {
  for (auto* init = __init_array_start; init != __init_array_end; ++init) (*init)();
#if defined(DOS16_SPLIT_ARGUMENTS)
  static char* argv[dos16::MAX_ARGUMENTS + 1];
  const int argc = split_command_tail(argv);
  const int code = program_main(argc, argv);
#else
  const int code = program_main(0, nullptr);
#endif
  dos::exit_process(static_cast<uint8_t>(code));
}

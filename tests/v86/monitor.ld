/* The monitor at 2 MB (Bochs loads the flat image there), entry first. */
ENTRY(monitor_entry)
SECTIONS
{
  . = 0x200000;
  .text : { KEEP(*(.text.entry)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss : ALIGN(16) { __bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(16); . += 16384; __stack_top = .; __bss_end = .; }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

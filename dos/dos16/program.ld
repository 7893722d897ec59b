/* One segment for code, data, BSS and stack, from offset 0 of the load
   image. __stack_size is given on the linker's command line. */
ENTRY(_start)
SECTIONS
{
  . = 0;
  .text : { KEEP(*(.text.entry)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { __init_array_start = .; KEEP(*(.init_array .init_array.*)) __init_array_end = .; }
  .bss (NOLOAD) : ALIGN(4) { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
  .stack (NOLOAD) : ALIGN(16) { __stack_bottom = .; . += __stack_size; __stack_top = .; }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) }
}

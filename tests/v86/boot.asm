; Boot sector of the V86 test bed. The BIOS loads it at 0000:7C00; Bochs has
; already placed the monitor at 2 MB (optramimage), so all it does is open
; the A20 gate, enter protected mode and jump to the monitor's entry.
bits 16
org 0x7C00

MONITOR_ENTRY equ 0x200000

  cli
  xor ax, ax
  mov ds, ax
  in al, 0x92                  ; fast A20 gate
  or al, 2
  and al, 0xFE                 ; bit 0 would reset the machine
  out 0x92, al
  lgdt [gdt_register]
  mov eax, cr0
  or al, 1
  mov cr0, eax
  jmp dword 0x08:MONITOR_ENTRY ; the monitor loads its own GDT

align 8
gdt:
  dq 0
  dq 0x00CF9A000000FFFF        ; 0x08: code, base 0, 4 GB
  dq 0x00CF92000000FFFF        ; 0x10: data, base 0, 4 GB
gdt_register:
  dw gdt_register - gdt - 1
  dd gdt

times 510 - ($ - $$) db 0
dw 0xAA55

; The monitor's processor set-up: descriptor tables, task state segment,
; interrupt controller and timer, the interrupt entry stubs and the switch
; into virtual 8086 mode. Everything else is C++ (bed_*.cpp).
bits 32

CODE_SELECTOR equ 0x08
DATA_SELECTOR equ 0x10
TSS_SELECTOR  equ 0x18
TIMER_VECTOR  equ 0x50         ; IRQ 0 to 7 are moved here, clear of DOS's vectors
TIMER_DIVISOR equ 11932        ; 100 ticks a second of emulated time

global monitor_entry, enter_v86, stop_machine
extern monitor_main, handle_interrupt, __stack_top, __bss_start, __bss_end

section .text.entry
monitor_entry:
  mov ax, DATA_SELECTOR        ; the boot sector's GDT has the same data segment
  mov ds, ax
  lgdt [gdt_register]
  jmp CODE_SELECTOR:.reload
.reload:
  mov ax, DATA_SELECTOR
  mov ds, ax
  mov es, ax
  mov fs, ax
  mov gs, ax
  mov ss, ax
  mov esp, __stack_top
  mov edi, __bss_start         ; the stack is cleared too: nothing is on it yet
  mov ecx, __bss_end
  sub ecx, edi
  xor eax, eax
  cld
  rep stosb
  call fill_descriptors
  lidt [idt_register]
  mov ax, TSS_SELECTOR
  ltr ax
  call program_timer
  jmp monitor_main             ; never returns

; The TSS descriptor and one gate for each vector that has a stub.
fill_descriptors:
  mov eax, tss
  mov [gdt + TSS_SELECTOR + 2], ax
  shr eax, 16
  mov [gdt + TSS_SELECTOR + 4], al
  mov [gdt + TSS_SELECTOR + 7], ah
  mov dword [tss + 4], __stack_top          ; ESP0
  mov dword [tss + 8], DATA_SELECTOR        ; SS0
  mov word [tss + 102], tss_end - tss       ; I/O map base past the limit: every port faults
  mov esi, stubs
.next_gate:
  movzx ebx, byte [esi]        ; vector
  cmp ebx, 0xFF
  je .done
  movzx ecx, byte [esi + 1]    ; gate type and DPL
  mov eax, [esi + 2]           ; stub address
  mov [idt + ebx * 8], ax
  mov word [idt + ebx * 8 + 2], CODE_SELECTOR
  mov byte [idt + ebx * 8 + 4], 0
  mov [idt + ebx * 8 + 5], cl
  shr eax, 16
  mov [idt + ebx * 8 + 6], ax
  add esi, 6
  jmp .next_gate
.done:
  ret

; PIC vectors moved to 50h-5Fh with only IRQ 0 open; the timer at 100 Hz.
; With Bochs's clock sync=none, emulated time counts instructions, so the
; ticks are an instruction budget.
program_timer:
  mov al, 0x11
  out 0x20, al
  out 0xA0, al
  mov al, TIMER_VECTOR
  out 0x21, al
  mov al, TIMER_VECTOR + 8
  out 0xA1, al
  mov al, 4
  out 0x21, al
  mov al, 2
  out 0xA1, al
  mov al, 1
  out 0x21, al
  out 0xA1, al
  mov al, 0xFE
  out 0x21, al
  mov al, 0xFF
  out 0xA1, al
  mov al, 0x34                 ; channel 0, rate generator
  out 0x43, al
  mov ax, TIMER_DIVISOR
  out 0x40, al
  mov al, ah
  out 0x40, al
  ret

; enter_v86(Frame*): loads the registers of the frame and returns into it;
; the frame's EFLAGS has VM set.
enter_v86:
  mov esp, [esp + 4]
  jmp resume

; stop_machine(): Bochs's magic breakpoint; the debugger's next command
; (quit) ends the run.
stop_machine:
  xchg bx, bx
  cli
.wait:
  hlt
  jmp .wait

; Every stub pushes an error code (the CPU's, or 0) and its vector, so that
; handle_interrupt gets one Frame layout.
%macro stub 1
stub_%1:
%if (%1 = 8) || (%1 >= 10 && %1 <= 14) || (%1 = 17)
%else
  push 0
%endif
  push %1
  jmp interrupt_common
%endmacro

%assign v 0
%rep 20
  stub v
%assign v v + 1
%endrep
  stub 0x10
  stub 0x20
  stub 0x21
  stub TIMER_VECTOR

interrupt_common:
  pushad
  mov ax, DATA_SELECTOR        ; from V86 mode the data segments arrive as 0
  mov ds, ax
  mov es, ax
  push esp
  call handle_interrupt
  add esp, 4
resume:
  popad
  add esp, 8
  iretd

section .data
align 8
gdt:
  dq 0
  dq 0x00CF9A000000FFFF        ; code, base 0, 4 GB
  dq 0x00CF92000000FFFF        ; data, base 0, 4 GB
  dq 0x0000890000000067        ; available 32-bit TSS, limit 103; base filled in
gdt_register:
  dw gdt_register - gdt - 1
  dd gdt
idt_register:
  dw 256 * 8 - 1
  dd idt

INTERRUPT_GATE  equ 0x8E       ; present, DPL 0: exceptions and the timer
USER_GATE       equ 0xEE       ; present, DPL 3: INT n from the program
%macro gate 2
  db %1, %2
  dd stub_%1
%endmacro
stubs:
%assign v 0
%rep 20
  gate v, INTERRUPT_GATE
%assign v v + 1
%endrep
  gate 0x10, USER_GATE
  gate 0x20, USER_GATE
  gate 0x21, USER_GATE
  gate TIMER_VECTOR, INTERRUPT_GATE
  db 0xFF

section .bss
align 8
idt: resb 256 * 8
tss: resb 104
tss_end:

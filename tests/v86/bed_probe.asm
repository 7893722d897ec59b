; BEDPROBE.EXE: the bed's own test program (tests/v86/test_bed.py). The first
; letter of its command tail picks what it does; each case is one thing the
; bed must catch or serve.
;   L  a byte at FS:10000h (32-bit offset): a segment limit overrun (#GP)
;   S  a byte at SS:10000h through EBP: a stack segment overrun (#SS)
;   I  IN from port 60h: I/O access
;   P  MOV EAX, CR0: a privileged instruction
;   U  INT 33h, which the bed does not serve
;   K  waits for a key (INT 21h 07h)
;   B  a loop that never ends: the instruction budget
;   M  SMSW: prints "V86" when PE is set, as in virtual 8086 mode
;   F  cuts its block to 100h paragraphs, then writes a byte at PSP+200h:0,
;      in free memory
;   anything else: prints "ok" and ends with exit code 5
bits 16
cpu 386

section header start=0
  db "MZ"
  dw (32 + image_size) % 512     ; bytes in the last page
  dw (32 + image_size + 511) / 512
  dw 0                          ; relocations
  dw 2                          ; header paragraphs
  dw 0x40                       ; extra paragraphs: the stack
  dw 0xFFFF
  dw 0                          ; SS, relative to the load segment
  dw image_size + 0x400         ; SP
  dw 0                          ; checksum
  dw start                      ; IP
  dw 0                          ; CS
  dw 0x1C
  dw 0
  times 32 - ($ - $$) db 0

section image start=32 vstart=0
start:
  mov al, [es:0x82]             ; the first letter after the blank
  push cs
  pop ds
  cmp al, 'L'
  je limit
  cmp al, 'S'
  je stack
  cmp al, 'I'
  je port
  cmp al, 'P'
  je privileged
  cmp al, 'U'
  je unserved
  cmp al, 'K'
  je key
  cmp al, 'B'
  je busy
  cmp al, 'M'
  je machine_status
  cmp al, 'F'
  je free_memory
  mov dx, ok_message
  mov ah, 0x09
  int 0x21
  mov ax, 0x4C05
  int 0x21

limit:
  mov ax, ds
  mov fs, ax
  mov ebx, 0x10000
  mov al, [fs:ebx]
  jmp exit

stack:
  mov ebp, 0x10000
  mov al, [ebp]
  jmp exit

port:
  in al, 0x60
  jmp exit

privileged:
  mov eax, cr0
  jmp exit

unserved:
  int 0x33
  jmp exit

key:
  mov ah, 0x07
  int 0x21
  jmp exit

busy:
  jmp busy

free_memory:
  mov bx, 0x100
  mov ah, 0x4A                  ; ES is the PSP
  int 0x21
  mov ax, es
  add ax, 0x200
  mov es, ax
  mov byte [es:0], 1
  jmp exit

machine_status:
  smsw ax
  test al, 1
  jz exit
  mov dx, v86_message
  mov ah, 0x09
  int 0x21
exit:
  mov ax, 0x4C00
  int 0x21

ok_message: db "ok$"
v86_message: db "V86$"
image_end:
image_size equ image_end - start

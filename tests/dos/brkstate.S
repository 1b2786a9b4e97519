// BRKSTATE: what DOS's break handling is now, as five bytes on standard output: the
// break checking (int 21h 3300h: 0 off, 1 on), then the Ctrl-C vector (int 21h 3523h)
// as offset and segment, each low byte first. BRKSTATE ON and BRKSTATE OFF set the
// checking first (int 21h 3301h), as COMMAND.COM's BREAK does where the shell has none.
// Exit status 0.
        .code16
        .text
        .globl _start
_start:
        cmpb    $3, 0x80                // the command tail: " ON" or " OFF"
        jb      2f
        movb    $1, %dl
        cmpb    $'N', 0x83
        je      1f
        movb    $0, %dl
        cmpb    $'F', 0x83
        jne     2f
1:      movw    $0x3301, %ax
        int     $0x21
2:
        movw    $0x3300, %ax
        int     $0x21
        movb    %dl, state
        movw    $0x3523, %ax
        int     $0x21
        movw    %bx, state + 1
        movw    %es, state + 3
        movw    $0x4000, %ax
        movw    $1, %bx
        movw    $5, %cx
        movw    $state, %dx
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21

state:  .byte   0, 0, 0, 0, 0

        .section .note.GNU-stack, "", @progbits

// STUFFKEY hhhh: puts one keystroke into the BIOS keyboard buffer, as if typed: four
// hexadecimal digits, the scan code and then the character code (2D78 is x, 2E03 is
// Ctrl-C, 3B00 is F1, 0000 is Ctrl-Break). Exit status 0, or 1 when the buffer is full.
        .code16
        .text
        .globl _start
_start:
        cld
        movw    $0x81, %si
1:      lodsb
        cmpb    $' ', %al
        je      1b
        xorw    %cx, %cx
        movw    $4, %bx
2:      subb    $'0', %al               // one hexadecimal digit, either case
        cmpb    $9, %al
        jbe     3f
        andb    $0xDF, %al
        subb    $'A' - '0' - 10, %al
3:      shlw    $4, %cx
        orb     %al, %cl
        lodsb
        decw    %bx
        jnz     2b

        movb    $0x05, %ah
        int     $0x16
        movb    $0x4C, %ah
        int     $0x21

        .section .note.GNU-stack, "", @progbits

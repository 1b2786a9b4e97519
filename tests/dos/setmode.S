// SETMODE hh [font]: sets video mode hh (two hexadecimal digits) through the BIOS; with
// a second word, then loads the 8 x 8 font, which gives 50 rows on a VGA.
        .code16
        .text
        .globl _start
_start:
        cld
        movw    $0x81, %si
1:      lodsb
        cmpb    $' ', %al
        je      1b
        xorb    %cl, %cl
        movw    $2, %bx
2:      subb    $'0', %al               // one hexadecimal digit, either case
        cmpb    $9, %al
        jbe     3f
        andb    $0xDF, %al
        subb    $'A' - '0' - 10, %al
3:      shlb    $4, %cl
        orb     %al, %cl
        lodsb
        decw    %bx
        jnz     2b
        movb    %al, %ch                // what follows the digits

        movb    %cl, %al
        xorb    %ah, %ah
        int     $0x10
4:      cmpb    $' ', %ch               // a second word?
        jne     5f
        lodsb
        movb    %al, %ch
        jmp     4b
5:      cmpb    $'\r', %ch
        je      6f
        movw    $0x1112, %ax
        xorb    %bl, %bl
        int     $0x10
6:      movw    $0x4C00, %ax
        int     $0x21

        .section .note.GNU-stack, "", @progbits

// STUFFKEY hhhh [ticks]: puts one keystroke into the BIOS keyboard buffer, as if typed:
// four hexadecimal digits, the scan code and then the character code (2D78 is x, 2E03 is
// Ctrl-C, 3B00 is F1, 0000 is Ctrl-Break). Exit status 0, or 1 when the buffer is full.
// With a number of timer ticks (18.2 a second) it stays resident instead and puts the
// key in that many ticks later, so that the key comes while the next program runs: a
// Ctrl-Break typed ahead is dropped by DOSBox's console device as soon as the program
// asks for its input's device information.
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

4:      cmpb    $' ', %al               // the ticks, if any: decimal
        jne     5f
        lodsb
        jmp     4b
5:      subb    $'0', %al
        cmpb    $9, %al
        ja      6f
        imulw   $10, %bx
        cbtw
        addw    %ax, %bx
        lodsb
        jmp     5b
6:      testw   %bx, %bx
        jnz     resident

        movb    $0x05, %ah
        int     $0x16
        movb    $0x4C, %ah
        int     $0x21

resident:
        movw    %cx, key
        movw    %bx, ticks
        movw    $0x351C, %ax            // the user timer tick, chained to
        int     $0x21
        movw    %bx, oldTick
        movw    %es, oldTick + 2
        movw    $0x251C, %ax
        movw    $tick, %dx
        int     $0x21
        movw    $residentEnd + 15, %dx  // the paragraphs to keep, prefix included
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21

// Int 1Ch: counts the ticks down and puts the key in at the last one.
tick:
        cmpw    $0, %cs:ticks
        je      7f
        decw    %cs:ticks
        jnz     7f
        pushw   %ax
        pushw   %cx
        movw    %cs:key, %cx
        movb    $0x05, %ah
        int     $0x16
        popw    %cx
        popw    %ax
7:      ljmp    *%cs:oldTick

key:    .word   0
ticks:  .word   0
oldTick: .word  0, 0
residentEnd:

        .section .note.GNU-stack, "", @progbits

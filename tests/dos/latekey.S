// LATEKEY hhhh: puts one keystroke into the BIOS keyboard buffer about two seconds later,
// as if typed then: for a program that empties the buffer before it waits for a key.
// hhhh as for STUFFKEY. Stays resident on the timer tick (int 1Ch), inert once done.
        .code16
        .text
        .globl _start
_start:
        jmp     install

ticks:  .word   36                      // about two seconds of 18.2 ticks
key:    .word   0
previous:
        .word   0, 0                    // offset, segment of the tick handler before

tick:   pushf
        lcall   *%cs:previous
        cmpw    $0, %cs:ticks
        je      1f
        decw    %cs:ticks
        jnz     1f
        pushw   %ax
        pushw   %cx
        movb    $0x05, %ah
        movw    %cs:key, %cx
        int     $0x16
        popw    %cx
        popw    %ax
1:      iret
resident:                               // what stays in memory ends here

install:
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
        movw    %cx, key

        movw    $0x351C, %ax
        int     $0x21
        movw    %bx, previous
        movw    %es, previous + 2
        movw    $0x251C, %ax
        movw    $tick, %dx
        int     $0x21

        movw    $resident + 15, %dx     // paragraphs from the start of the segment
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21

        .section .note.GNU-stack, "", @progbits

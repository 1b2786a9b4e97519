// KEYLEFT: what a program started after another finds of the keyboard: every byte that
// DOS has waiting for the console input (a key typed ahead, or what is left of one),
// taken out and written to standard output, 32 at most. Exit status 0.
        .code16
        .text
        .globl _start
_start:
        movw    $32, %si
1:      movb    $0x0B, %ah              // input status: AL = FFh when a byte is waiting
        int     $0x21
        testb   %al, %al
        jz      2f
        movb    $0x07, %ah              // read it, without echo or Ctrl-C check
        int     $0x21
        movb    %al, byte
        movw    $0x4000, %ax
        movw    $1, %bx
        movw    $1, %cx
        movw    $byte, %dx
        int     $0x21
        decw    %si
        jnz     1b
2:      movw    $0x4C00, %ax
        int     $0x21

byte:   .byte   0

        .section .note.GNU-stack, "", @progbits

// SCRDUMP file: writes the text page to the file, columns x rows cells of character and
// attribute from B000h in the monochrome mode, else from B800h; then four bytes of the
// cursor: row and column from 0, the shape's start and end lines. Exit status 0, or 1
// when the file cannot be written.
        .code16
        .text
        .globl _start
_start:
        cld
        movw    $0x81, %si              // the command tail: blanks, then the name
1:      lodsb
        cmpb    $' ', %al
        je      1b
        leaw    -1(%si), %ax
        movw    %ax, name
2:      cmpb    $' ', %al
        je      3f
        cmpb    $'\r', %al
        je      3f
        lodsb
        jmp     2b
3:      movb    $0, -1(%si)             // the name ends with a NUL

        movb    $0x0F, %ah              // mode, columns, active page
        int     $0x10
        movb    %ah, columns
        movb    %bh, page
        cmpb    $7, %al
        jne     4f
        movw    $0xB000, segment
4:      movw    $0x1130, %ax            // rows: EGA and VGA only; 25 elsewhere
        xorb    %bh, %bh
        movb    $24, %dl
        int     $0x10
        incb    %dl
        movb    %dl, %al
        mulb    columns                 // cells = rows x columns, two bytes each
        shlw    $1, %ax
        movw    %ax, size

        movb    $0x03, %ah
        movb    page, %bh
        int     $0x10
        movb    %dh, cursor
        movb    %dl, cursor + 1
        movb    %ch, cursor + 2
        movb    %cl, cursor + 3

        movw    $0x3C00, %ax            // create the file
        xorw    %cx, %cx
        movw    name, %dx
        int     $0x21
        jc      fail
        movw    %ax, %bx

        movw    size, %cx
        pushw   %ds
        movw    segment, %ds
        xorw    %dx, %dx
        movb    $0x40, %ah
        int     $0x21
        popw    %ds
        jc      fail
        cmpw    size, %ax
        jne     fail

        movw    $cursor, %dx
        movw    $4, %cx
        movb    $0x40, %ah
        int     $0x21
        jc      fail
        cmpw    $4, %ax
        jne     fail

        movb    $0x3E, %ah
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21
fail:
        movw    $0x4C01, %ax
        int     $0x21

        .data
name:    .word  0
segment: .word  0xB800
size:    .word  0
columns: .byte  0
page:    .byte  0
cursor:  .byte  0, 0, 0, 0

        .section .note.GNU-stack, "", @progbits

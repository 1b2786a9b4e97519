// SCRDUMP [/M] file: writes the text page to the file, columns x rows cells of character
// and attribute from B000h in the monochrome mode, else from B800h; then five bytes: the
// cursor's row and column from 0, its shape's start and end lines, and the video mode.
// Exit status 0, or 1 when the file cannot be written.
// With /M it stays resident instead and dumps the page at the first mode set asked for
// while the display is in a text mode, just before the set: the page of a program that
// switched to text and switches back at its end, which the switch would wipe. Then it
// gives the video interrupt back.
        .code16
        .text
        .globl _start
_start:
        cld
        movw    $0x81, %si              // the command tail: blanks, then the name
        xorb    %dl, %dl                // the /M switch
1:      lodsb
        cmpb    $' ', %al
        je      1b
        cmpb    $'/', %al
        jne     2f
        lodsb                           // the switch's letter
        movb    $1, %dl
        jmp     1b
2:      leaw    -1(%si), %bx
        movw    %bx, name
3:      cmpb    $' ', %al
        je      4f
        cmpb    $'\r', %al
        je      4f
        lodsb
        jmp     3b
4:      movb    $0, -1(%si)             // the name ends with a NUL

        testb   %dl, %dl
        jnz     resident
        call    dump
        movb    $0x4C, %ah              // AL from dump: 0, or 1 on failure
        int     $0x21

resident:
        movw    $0x3510, %ax
        int     $0x21
        movw    %bx, oldVector
        movw    %es, oldVector + 2
        movw    $0x2510, %ax
        movw    $atModeSet, %dx
        int     $0x21
        movw    $residentEnd + 15, %dx  // the paragraphs to keep, prefix included
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21

// Int 10h: at the first mode set (00h) in a text mode, the vector back and the page
// dumped, on the caller's stack with DS our own; then the set goes on as asked.
atModeSet:
        testb   %ah, %ah
        jnz     9f
        pushaw
        pushw   %ds
        pushw   %es
        pushw   %cs
        popw    %ds
        movb    $0x0F, %ah
        pushf
        lcall   *oldVector
        andb    $0x7F, %al
        cmpb    $3, %al
        jbe     1f
        cmpb    $7, %al
        jne     2f
1:      xorw    %ax, %ax
        movw    %ax, %es
        movw    oldVector, %ax
        movw    oldVector + 2, %dx
        cli
        movw    %ax, %es:0x40
        movw    %dx, %es:0x42
        sti
        call    dump
2:      popw    %es
        popw    %ds
        popaw
9:      ljmp    *%cs:oldVector

// The page, its cursor and the mode into the named file; AL 0, or 1 on failure.
dump:
        movb    $0x0F, %ah              // mode, columns, active page
        int     $0x10
        andb    $0x7F, %al
        movb    %al, mode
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
        movw    $5, %cx
        movb    $0x40, %ah
        int     $0x21
        jc      fail
        cmpw    $5, %ax
        jne     fail

        movb    $0x3E, %ah
        int     $0x21
        xorb    %al, %al
        ret
fail:
        movb    $1, %al
        ret

name:    .word  0
segment: .word  0xB800
size:    .word  0
columns: .byte  0
page:    .byte  0
cursor:  .byte  0, 0, 0, 0
mode:    .byte  0
oldVector: .word 0, 0
residentEnd:

        .section .note.GNU-stack, "", @progbits

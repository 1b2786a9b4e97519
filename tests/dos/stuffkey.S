// STUFFKEY hhhh [/Cn | /F]: puts one keystroke into the BIOS keyboard buffer, as if typed:
// four hexadecimal digits, the scan code and then the character code (2D78 is x, 2E03 is
// Ctrl-C, 3B00 is F1, 0000 is Ctrl-Break). Exit status 0, or 1 when the buffer is full.
// With a switch it stays resident instead and puts the key in at an event of the programs
// after it, so that the key comes while one of them runs:
//   /Cn  just before the n-th keystroke check (int 16h, 01h or 11h): a Ctrl-Break typed
//        ahead is dropped by DOSBox's console device as soon as the program asks for its
//        input's device information;
//   /F   at the first flush-and-read (int 21h, 0Ch with a read function): after the
//        flush, before the read, as a key typed at a prompt that emptied the buffer.
// Once the key is in, the hook only passes calls on.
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
        movw    %cx, key

4:      cmpb    $' ', %al               // the switch, if any
        jne     5f
        lodsb
        jmp     4b
5:      cmpb    $'/', %al
        je      6f
        movb    $0x05, %ah
        int     $0x16
        movb    $0x4C, %ah
        int     $0x21

6:      lodsb
        andb    $0xDF, %al
        cmpb    $'F', %al
        je      atFlush
        xorw    %bx, %bx                // /C: the checks to count, decimal
7:      lodsb
        subb    $'0', %al
        cmpb    $9, %al
        ja      8f
        imulw   $10, %bx
        cbtw
        addw    %ax, %bx
        jmp     7b
8:      movw    %bx, checks
        movw    $0x3516, %ax
        int     $0x21
        movw    %bx, oldVector
        movw    %es, oldVector + 2
        movw    $0x2516, %ax
        movw    $atCheck, %dx
        int     $0x21
        jmp     stay

atFlush:
        movb    $1, armed
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, oldVector
        movw    %es, oldVector + 2
        movw    $0x2521, %ax
        movw    $atFlushRead, %dx
        int     $0x21

stay:   movw    $residentEnd + 15, %dx  // the paragraphs to keep, prefix included
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21

// Int 16h: counts the keystroke checks down and puts the key in before the last one.
atCheck:
        cmpw    $0, %cs:checks
        je      9f
        cmpb    $0x01, %ah
        je      1f
        cmpb    $0x11, %ah
        jne     9f
1:      decw    %cs:checks
        jnz     9f
        pushw   %ax
        pushw   %cx
        movw    %cs:key, %cx
        movb    $0x05, %ah
        pushf
        lcall   *%cs:oldVector
        popw    %cx
        popw    %ax
9:      ljmp    *%cs:oldVector

// Int 21h: the first 0Ch with a read function is done here in its two steps, as DOS
// does them, with the key put in between; it comes back with AH 0Ch, as from DOS.
atFlushRead:
        cmpb    $0x0C, %ah
        jne     9f
        testb   %al, %al
        jz      9f
        cmpb    $0, %cs:armed
        je      9f
        movb    $0, %cs:armed
        pushw   %ax
        movw    $0x0C00, %ax
        pushf
        lcall   *%cs:oldVector
        pushw   %cx
        movw    %cs:key, %cx
        movb    $0x05, %ah
        int     $0x16
        popw    %cx
        popw    %ax
        movb    %al, %ah
        pushf
        lcall   *%cs:oldVector
        movb    $0x0C, %ah
        iret
9:      ljmp    *%cs:oldVector

key:    .word   0
checks: .word   0
armed:  .byte   0
oldVector: .word 0, 0
residentEnd:

        .section .note.GNU-stack, "", @progbits

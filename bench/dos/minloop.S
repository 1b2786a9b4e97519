// MINLOOP [seconds]: the unit of work with nothing around it, for DOS. For each of the
// seconds (8 unless told, at most 64) it waits for a fresh boundary of the rounded clock
// text's seconds, then counts readings until the next one, as KRELO does: DOS 2Ch, the
// hh:mm:ss text rounded at 50 hundredths with its carries, all eight characters made
// afresh, the two seconds digits compared as a two-character text, a 32-bit count. Each
// count goes to standard output as a decimal line once the last second is measured.
        .code16
        .text
        .globl _start

// One reading: the clock asked, its text made; the second field left in %ax (the tens
// digit in %al), the whole text in `text`.
        .macro READ
        movb    $0x2C, %ah
        int     $0x21                   // ch hours, cl minutes, dh seconds, dl hundredths
        cmpb    $50, %dl
        jb      9f
        incb    %dh
        cmpb    $60, %dh
        jne     9f
        movb    $0, %dh
        incb    %cl
        cmpb    $60, %cl
        jne     9f
        movb    $0, %cl
        incb    %ch
9:      movb    %ch, %al
        aam                             // ah tens, al units
        xchgb   %al, %ah
        addw    $0x3030, %ax
        movw    %ax, text
        movb    $':', text + 2
        movb    %cl, %al
        aam
        xchgb   %al, %ah
        addw    $0x3030, %ax
        movw    %ax, text + 3
        movb    $':', text + 5
        movb    %dh, %al
        aam
        xchgb   %al, %ah
        addw    $0x3030, %ax
        movw    %ax, text + 6
        .endm

_start:
        cld
        movw    $0x81, %si              // the seconds: decimal digits after blanks
        xorw    %bx, %bx
1:      lodsb
        cmpb    $' ', %al
        je      1b
2:      subb    $'0', %al
        cmpb    $9, %al
        ja      3f
        imulw   $10, %bx
        cbtw
        addw    %ax, %bx
        lodsb
        jmp     2b
3:      testw   %bx, %bx
        jnz     4f
        movw    $8, %bx
4:      cmpw    $64, %bx
        jbe     5f
        movw    $64, %bx
5:      movw    %bx, seconds
        movw    $counts, %di

second:
        READ
        movw    %ax, %bx                // the reference field
wait:
        READ
        cmpw    %ax, %bx
        je      wait
        movw    %ax, %bx
        xorl    %esi, %esi
count:
        READ
        incl    %esi
        cmpw    %ax, %bx
        je      count
        movl    %esi, (%di)
        addw    $4, %di
        decw    seconds
        jnz     second

        movw    $counts, %si            // every count as a decimal line
line:
        cmpw    %di, %si
        jae     done
        lodsl
        movw    $digits + 12, %bx
        movw    $0x0A0D, -2(%bx)
        subw    $2, %bx
        movl    $10, %ecx
6:      xorl    %edx, %edx
        divl    %ecx
        addb    $'0', %dl
        decw    %bx
        movb    %dl, (%bx)
        testl   %eax, %eax
        jnz     6b
        movw    %bx, %dx
        movw    $digits + 12, %cx
        subw    %bx, %cx
        pushw   %di
        movw    $0x4000, %ax
        movw    $1, %bx
        int     $0x21
        popw    %di
        jmp     line
done:
        movw    $0x4C00, %ax
        int     $0x21

        .bss
seconds: .skip  2
text:   .skip   8
digits: .skip   12
counts: .skip   4 * 64

        .section .note.GNU-stack, "", @progbits

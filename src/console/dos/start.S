// Entry of the .COM program: DOS has loaded us at offset 100h with CS = DS = ES = SS
// on our program segment prefix. Our own stack, a zeroed .bss and the static
// constructors, then kreloDosMain; its result is the exit status.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // The compiler's code needs a 386: on an 8086 the flags' top four bits stay
        // set, on a 286 in real mode they stay clear. Only 8086 instructions up to here.
        pushf
        pushf
        popw    %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      not386
        orw     $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        testw   $0x7000, %ax
        jz      not386
        popf

        // The whole image with .bss and stack must lie inside the memory DOS gave us;
        // the segment just past it is at offset 2 of the prefix.
        movw    2, %ax
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $imageParagraphs, %ax
        jb      noMemory

        movl    $stackTop, %esp         // compiler code addresses through all of %esp
        xorl    %ebp, %ebp

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        movl    $__init_array_start, %esi
1:      cmpl    $__init_array_end, %esi
        jae     2f
        calll   *(%esi)
        addl    $4, %esi
        jmp     1b
2:
        calll   kreloDosMain
        movb    $0x4C, %ah
        int     $0x21

not386:
        popf
        movw    $not386Text, %dx
        movw    $not386Length, %cx
        jmp     refuse
noMemory:
        movw    $noMemoryText, %dx
        movw    $noMemoryLength, %cx
refuse:                                 // the text to standard error, then status 255
        movw    $0x4000, %ax
        movw    $2, %bx
        int     $0x21
        movw    $0x4CFF, %ax
        int     $0x21

        .section .rodata
not386Text:
        .ascii  "Needs a 386 or later\r\n"
        .set    not386Length, . - not386Text
noMemoryText:
        .ascii  "Not enough memory\r\n"
        .set    noMemoryLength, . - noMemoryText

        .section .note.GNU-stack, "", @progbits

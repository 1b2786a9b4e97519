// Software interrupts and far memory for the C++ side. Called from compiler code in
// 16-bit mode: 32-bit return address and argument slots, result in %eax, %ebx %esi
// %edi %ebp %ds %es kept, direction flag clear.
        .code16
        .text

// Registers block offsets, as in machine.h.
        .set R_AX, 0
        .set R_BX, 2
        .set R_CX, 4
        .set R_DX, 6
        .set R_SI, 8
        .set R_DI, 10
        .set R_DS, 12
        .set R_ES, 14
        .set R_FLAGS, 16

// void name(Registers*): every register loaded from the block, the interrupt taken,
// every register and the flags stored back. %bp and %ds are saved around it because
// some video BIOSes lose them in their scroll service.
        .macro SERVICE name, vector
        .globl \name
\name:
        pushl   %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %ds
        pushw   %es
        movl    24(%esp), %ebx          // the block
        pushl   %ebx
        pushw   R_DS(%bx)
        pushw   R_BX(%bx)
        movw    R_ES(%bx), %es
        movw    R_AX(%bx), %ax
        movw    R_CX(%bx), %cx
        movw    R_DX(%bx), %dx
        movw    R_SI(%bx), %si
        movw    R_DI(%bx), %di
        popw    %bx
        popw    %ds
        int     $\vector
        pushf
        pushw   %ds
        pushw   %bx
        movw    %ss, %bx                // tiny model: our data segment is the stack's
        movw    %bx, %ds
        movl    6(%esp), %ebx
        movw    %ax, R_AX(%bx)
        popw    R_BX(%bx)
        movw    %cx, R_CX(%bx)
        movw    %dx, R_DX(%bx)
        movw    %si, R_SI(%bx)
        movw    %di, R_DI(%bx)
        popw    R_DS(%bx)
        movw    %es, R_ES(%bx)
        popw    R_FLAGS(%bx)
        popl    %ebx
        popw    %es
        popw    %ds
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        cld
        retl
        .endm

        SERVICE kreloVideoService, 0x10
        SERVICE kreloKeyboardService, 0x16
        SERVICE kreloDosService, 0x21

// uint8_t kreloPeekByte(uint16_t segment, uint16_t offset)
        .globl kreloPeekByte
kreloPeekByte:
        pushw   %es
        pushl   %ebx
        movw    10(%esp), %es
        movzwl  14(%esp), %ebx
        movzbl  %es:(%bx), %eax
        popl    %ebx
        popw    %es
        retl

// uint16_t kreloPeekWord(uint16_t segment, uint16_t offset)
        .globl kreloPeekWord
kreloPeekWord:
        pushw   %es
        pushl   %ebx
        movw    10(%esp), %es
        movzwl  14(%esp), %ebx
        movzwl  %es:(%bx), %eax
        popl    %ebx
        popw    %es
        retl

// void kreloWriteCells(uint16_t segment, uint16_t offset, const void* cells, int count,
//                      int waitRetrace)
        .globl kreloWriteCells
kreloWriteCells:
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %es
        movw    18(%esp), %es
        movw    22(%esp), %di
        movw    26(%esp), %si
        movw    30(%esp), %cx
        testw   %cx, %cx
        jle     3f
        cmpl    $0, 34(%esp)
        jne     1f
        rep movsw
        jmp     3f
1:      // CGA: the cell goes in while the beam is in a horizontal retrace.
        movw    $0x3DA, %dx
2:      movw    (%si), %bx
        addw    $2, %si
        pushf
        cli
4:      inb     %dx, %al                // wait for the end of a retrace in progress
        testb   $1, %al
        jnz     4b
5:      inb     %dx, %al                // then for the start of the next one
        testb   $1, %al
        jz      5b
        movw    %bx, %es:(%di)
        popf
        addw    $2, %di
        loop    2b
3:      popw    %es
        popl    %ebx
        popl    %edi
        popl    %esi
        retl

// uint16_t kreloCodeSegment(void)
        .globl kreloCodeSegment
kreloCodeSegment:
        xorl    %eax, %eax
        movw    %cs, %ax
        retl

// The Ctrl-C handler (int 23h) for the run: the interrupted service simply goes on.
        .globl kreloBreakHandler
kreloBreakHandler:
        iret

        .section .note.GNU-stack, "", @progbits

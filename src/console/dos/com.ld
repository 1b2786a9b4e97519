/* A .COM image: one segment, code from offset 100h (after the program segment
   prefix), then data, .bss and the stack, all below 64 KiB. The compiler's code
   addresses the stack through all of %esp, so the stack top must stay below 10000h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 4096;

SECTIONS
{
    kreloProgramPrefix = 0;

    . = 0x100;
    .text : {
        *(.text.start)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    . = ALIGN(16);
    . = . + STACK_SIZE;
    stackTop = .;
    imageParagraphs = stackTop / 16;

    ASSERT(stackTop <= 0xFFF0, "the program does not fit a .COM segment")

    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.gnu*) }
}

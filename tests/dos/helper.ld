/* A one-section .COM image from offset 100h, for the test helpers. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
    . = 0x100;
    .text : { *(.text .text.*) *(.rodata .rodata.*) *(.data .data.*) *(.bss .bss.*) }
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) }
}

#!/usr/bin/env bash
# KRELO.COM must run on a 386 or 486SX without a coprocessor: its linked code may hold no
# x87 instruction (the escapes D8h to DFh and FWAIT, all named f... by the disassembler).
#   bash dos_no_x87_test.sh path/to/build/krelo
set -uo pipefail

# shellcheck source=../dos/dos_build.sh
source "$(dirname "$0")/../dos/dos_build.sh" "$1"

# Instruction lines only; prefixes the disassembler writes before a mnemonic are passed over.
listing=$(objdump -d -m i8086 --no-show-raw-insn "$elf") || { echo "FAIL: objdump $elf"; exit 1; }
x87=$(awk '$1 ~ /^[0-9a-f]+:$/ {
        j = 2
        while (j < NF && $j ~ /^(addr32|data32|addr16|data16|lock|rep[a-z]*|[c-gs]s)$/) j++
        if ($j ~ /^f/) print
    }' <<<"$listing")
total=$(awk '$1 ~ /^[0-9a-f]+:$/' <<<"$listing" | wc -l)
if [ "$total" -lt 1000 ]; then
    echo "FAIL: only $total instructions disassembled from $elf"
    exit 1
fi
if [ -n "$x87" ]; then
    echo "FAIL: $(wc -l <<<"$x87") x87 instructions in KRELO.COM's code:"
    head -n 20 <<<"$x87"
    exit 1
fi
echo "PASS: no x87 instruction among the $total of KRELO.COM's code"

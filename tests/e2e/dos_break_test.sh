#!/usr/bin/env bash
# Ctrl-Break in DOSBox: the BIOS puts the word 0000h into the keyboard buffer for it;
# STUFFKEY 0000 /C2 does the same while KRELOSTP 5 (KRELO.COM on the stepping clock)
# measures its second second, just before that second's key poll. Like any other key it
# halts the run after that second's entry, with the halting line and exit status 0. On
# the screen and with the report redirected, each compared with the host core's model.
#   bash dos_break_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=dos_lib.sh
source "$(dirname "$0")/dos_lib.sh" "$1"

new_drive vga
bat "SCRDUMP B1A.BIN"
bat "STUFFKEY 0000 /C2"
bat "KRELOSTP 5"
status_of B1
bat "SCRDUMP B1B.BIN"
bat "STUFFKEY 0000 /C2"
bat "KRELOSTP 5 > BREAK.TXT"
status_of break
run_session svga_s3

check_page B1 80 25 --stepped 5 --tail " 5" --key-at 2
check_status B1 0
check_stream break BREAK.TXT --stepped 5 --tail " 5" --key-at 2
check_status break 0

[ "$failures" -eq 0 ] || { echo "$failures DOS check(s) failed"; exit 1; }
echo "all DOS Ctrl-Break checks passed"

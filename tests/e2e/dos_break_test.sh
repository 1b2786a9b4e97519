#!/usr/bin/env bash
# Ctrl-Break in DOSBox: the BIOS puts the word 0000h into the keyboard buffer for it;
# STUFFKEY 0000 /C2 does the same while KRELOSTP 5 (KRELO.COM on the stepping clock)
# measures its second second, just before that second's key poll. Like any other key it
# halts the run after that second's entry, with the halting line and exit status 0. On
# the screen and with the report redirected, each compared with the host core's model.
# Started with BREAK ON, every end puts DOS's break checking and its Ctrl-C vector back
# (BRKSTATE writes both): after a whole run, after the Ctrl-Break, after the fatal report.
#   bash dos_break_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../dos/dos_lib.sh
source "$(dirname "$0")/../dos/dos_lib.sh" "$1"

new_drive vga
bat "BRKSTATE ON > BRKON.BIN"
bat "SCRDUMP B1A.BIN"
bat "STUFFKEY 0000 /C2"
bat "KRELOSTP 5"
status_of B1
bat "BRKSTATE > BRKB1.BIN"
bat "SCRDUMP B1B.BIN"
bat "STUFFKEY 0000 /C2"
bat "KRELOSTP 5 > BREAK.TXT"
status_of break
bat "BRKSTATE > BRKRED.BIN"
bat "KRELOSTP 2 > WHOLE.TXT"
bat "BRKSTATE > BRKWHOLE.BIN"
bat "STUFFKEY 2D78 /F"
bat "KRELO 3.5%%"
bat "BRKSTATE > BRKFATAL.BIN"
bat "BRKSTATE OFF > BRKOFF.BIN"
bat "KRELOSTP 2 > NUL"
bat "BRKSTATE > BRKOFF2.BIN"
run_session svga_s3

check_page B1 80 25 --stepped 5 --tail " 5" --key-at 2
check_status B1 0
check_stream break BREAK.TXT --stepped 5 --tail " 5" --key-at 2
check_status break 0

# The state a run found, five bytes: checking on, then the vector.
break_state() { od -An -tx1 "$drive/$1" 2>/dev/null | xargs; }
found=$(break_state BRKON.BIN)
case $found in
01\ ?*) ;;
*) fail "BREAK ON: BRKSTATE read '$found'" ;;
esac
for after in BRKB1 BRKRED BRKWHOLE BRKFATAL; do
    [ "$(break_state $after.BIN)" = "$found" ] ||
        fail "$after: break checking and Ctrl-C vector '$(break_state $after.BIN)', found '$found'"
done
off=$(break_state BRKOFF.BIN)
[ "${off%% *}" = 00 ] && [ "${off#* }" = "${found#* }" ] || fail "BREAK OFF: BRKSTATE read '$off'"
[ "$(break_state BRKOFF2.BIN)" = "$off" ] || fail "BREAK OFF: after the run '$(break_state BRKOFF2.BIN)'"

[ "$failures" -eq 0 ] || { echo "$failures DOS check(s) failed"; exit 1; }
echo "all DOS Ctrl-Break checks passed"

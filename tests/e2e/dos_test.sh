#!/usr/bin/env bash
# KRELO.COM in DOSBox, run headless from a batch file. The text page dumped after a run
# and the redirected streams are compared byte for byte with what the host core's model
# gives for the same counts; so are the cursor left behind, the exit statuses
# (ERRORLEVEL) and the code location of the fatal report. On a VGA (80 x 25, 40 x 25,
# 80 x 50), a CGA and a Hercules (monochrome) machine, and on a VGA and a CGA started in
# graphics modes, with the modes before, during and after. One run measures the real clock
# (DOS 2Ch), its counts read from its page; the others are KRELOSTP.COM, the same program
# on the stepping clock, and must show its counts.
#   bash dos_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../dos/dos_lib.sh
source "$(dirname "$0")/../dos/dos_lib.sh" "$1"

# ---- VGA --------------------------------------------------------------------------------

# The real clock: two seconds, each entry when DOS's time of day has moved on a second.
new_drive real
screen_run R1 "KRELO 2"

new_drive vga
bat "STUFFKEY 2D78"
screen_run S2 "KRELOSTP 5"
screen_run S3 "KRELOSTP 3 < KEY.TXT"
# The default run fills rows 1 to 23; one of 45 seconds scrolls the text area.
screen_run S6 "KRELOSTP"
screen_run S7 "KRELOSTP 45"

# Streams, keys and reports on a VGA of their own.
new_drive streams
bat "KRELOSTP 3 > STREAM.TXT"
status_of stream
bat "SCRDUMP CLEARED.BIN"
# NUL is a device but not the console: redirected too.
bat "KRELOSTP 1 > NUL"
bat "SCRDUMP NULDEV.BIN"
bat "KRELOSTP 3 < EMPTY.TXT > ENDIN.TXT"
status_of end-of-input
# Keys from the BIOS buffer: Ctrl-C must not end the run by itself; F1 has no character;
# the enhanced keyboard's Right arrow comes as E0h with its scan code.
keys=("CTRLC 2E03" "F1 3B00" "RIGHT E04D")
for key in "${keys[@]}"; do
    read -r name code <<<"$key"
    bat "STUFFKEY $code"
    bat "KRELOSTP 5 > $name.TXT"
    status_of "$name"
done
bat "KRELO 3.5%% > MISMATCH.TXT"
status_of mismatch
bat "KRELO 0.5 > DIVZERO.TXT"
status_of division
# Other text modes: 40 columns, and 50 rows with the 8 x 8 font.
drive=$work/vga
bat "SETMODE 01"
screen_run S4 "KRELOSTP 2"
bat "SETMODE 03 font"
screen_run S5 "KRELOSTP 2"
bat "SETMODE 03"

# ---- CGA (cells written in the retrace, border) and Hercules (mode 7 at B000h) ----------

new_drive cga
screen_run C1 "KRELOSTP 1"
new_drive hercules
screen_run H1 "KRELOSTP 1"

# ---- A start in a graphics mode ---------------------------------------------------------

# The first screen operation switches to the text mode of the start mode's width (mode 7
# for the monochrome 0Fh), the end back to the start mode, which wipes the page: SCRDUMP
# /M dumps it at that switch. With a floppy drive, as most PCs have, bit 0 of the
# equipment byte is set (DOSBox leaves it clear without one): only bits 4 and 5 may make
# the display monochrome. DOSBox's Hercules BIOS stays in mode 7 whatever mode is asked.
#   id drive start-mode text-mode
graphics=("G1 graphics 12 03" "G2 graphics 13 01" "G3 graphics 04 01" "G4 graphics 0F 07"
    "G5 cga 06 03" "G6 cga 04 01")
new_drive graphics
for drive_name in graphics cga; do
    drive=$work/$drive_name
    truncate -s 1440K "$drive/FLOPPY.IMG"
    bat "IMGMOUNT 0 FLOPPY.IMG -t floppy -fs none > NUL"
done
for row in "${graphics[@]}"; do
    read -r id drive_name start _ <<<"$row"
    drive=$work/$drive_name
    bat "SETMODE $start"
    bat "SCRDUMP ${id}A.BIN"
    bat "SCRDUMP /M ${id}M.BIN"
    bat "KRELOSTP 2"
    status_of "$id"
    bat "SCRDUMP ${id}B.BIN"
    bat "SETMODE 03"
done

# The sessions run at once; a session's failure (it did not end by itself) is counted
# here, outside its subshell.
sessions=("real svga_s3" "vga svga_s3" "streams svga_s3" "cga cga" "hercules hercules"
    "graphics svga_s3")
pids=()
for session in "${sessions[@]}"; do
    read -r name machine <<<"$session"
    drive=$work/$name
    (run_session "$machine" "$name"; exit "$failures") &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || failures=$((failures + 1))
done

drive=$work/real
check_page R1 80 25 --tail " 2"
check_status R1 0

drive=$work/vga
check_page S2 80 25 --stepped 5 --tail " 5" --key-at 1
check_status S2 0
check_page S3 80 25 --stepped 3 --tail " 3" --input x
check_status S3 0
check_page S4 40 25 --stepped 2 --tail " 2"
check_page S5 80 50 --stepped 2 --tail " 2"
check_page S6 80 25 --stepped 30 --tail ""
check_status S6 0
check_page S7 80 25 --stepped 45 --tail " 45"
check_status S7 0

drive=$work/streams
check_stream stream STREAM.TXT --stepped 3 --tail " 3"
check_status stream 0
check_cleared stream-page CLEARED.BIN
check_cleared nul-device-page NULDEV.BIN
check_stream end-of-input ENDIN.TXT --stepped 3 --tail " 3" --input ""
check_status end-of-input 0
for key in "${keys[@]}"; do
    read -r name code <<<"$key"
    check_stream "$name" "$name.TXT" --stepped 5 --tail " 5" --key-at 1
    check_status "$name" 0
done
check_stream mismatch MISMATCH.TXT --tail " 3.5%"
check_status mismatch 255
check_location mismatch MISMATCH.TXT
check_stream division DIVZERO.TXT --tail " 0.5"
check_status division 255
check_location division DIVZERO.TXT
if [ "${#locations[@]}" -eq 2 ] && [ "${locations[0]}" != "${locations[1]}" ]; then
    fail "the two reports name different code segments: ${locations[*]}"
fi

drive=$work/cga
check_page C1 80 25 --stepped 1 --tail " 1"
check_status C1 0

drive=$work/hercules
check_page H1 80 25 --stepped 1 --tail " 1" --monochrome
check_status H1 0

# The run's page in its text mode, in colour: the equipment byte says so on each machine,
# mode 7 included; the start mode and the cursor (where the writer stopped, in its shape
# at start) after the run.
for row in "${graphics[@]}"; do
    read -r id drive_name start text <<<"$row"
    drive=$work/$drive_name
    columns=80
    [ "$text" = 01 ] && columns=40
    check_status "$id" 0
    for dump in "M $text run's text" "B $start after the run"; do
        read -r suffix expected what <<<"$dump"
        actual=$(mode_of "$drive/$id$suffix.BIN" 2>/dev/null)
        if [ "$actual" = "${expected,,}" ]; then
            echo "ok   $id mode $actual"
        else
            fail "$id: mode ${actual:-unknown} as the $what mode, expected $expected"
        fi
    done
    check_page_in "$id" "${id}M.BIN" "$columns" 25 --stepped 2 --tail " 2" &&
        check_cursor "$id" "$columns" "$drive/${id}A.BIN" "$drive/${id}B.BIN"
done

[ "$failures" -eq 0 ] || { echo "$failures DOS check(s) failed"; exit 1; }
echo "all DOS checks passed"

#!/usr/bin/env bash
# KRELO.COM in DOSBox, run headless from a batch file: the text page dumped after a run
# and the redirected streams are compared byte for byte with what the host core's model
# gives for the counts the run printed. Also the exit statuses (ERRORLEVEL) and the code
# location of the fatal report. On a VGA, a CGA and a Hercules (monochrome) machine.
#   bash dos_test.sh path/to/build/krelo
set -uo pipefail

build=$(cd "$(dirname "$1")" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
expected_tool=$build/tests/krelo_expected_screen

if ! command -v dosbox >/dev/null 2>&1; then
    echo "SKIPPED: dosbox is not installed, so KRELO.COM was not run (apt-get install dosbox)"
    exit 77
fi
if ! echo '#include <string_view>' |
    g++ -std=c++20 -m16 -ffreestanding -fsyntax-only -x c++ - 2>/dev/null; then
    echo "SKIPPED: g++ cannot build 16-bit code here, so KRELO.COM was not built" \
        "(apt-get install g++-multilib)"
    exit 77
fi
if ! make -s -C "$repo" dos BUILD="$build" >/dev/null; then
    echo "FAIL: make dos"
    exit 1
fi
dos=$build/dos
[ -x "$expected_tool" ] || { echo "FAIL: $expected_tool is missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# ---- DOSBox sessions ------------------------------------------------------------------

# A fresh C: drive for one machine type, with the programs and the input files.
new_drive() {
    drive=$work/$1
    mkdir -p "$drive"
    cp "$dos/KRELO.COM" "$dos/SCRDUMP.COM" "$dos/STUFFKEY.COM" "$drive/"
    printf 'x' >"$drive/KEY.TXT"
    : >"$drive/EMPTY.TXT"
    printf '@ECHO OFF\r\n' >"$drive/RUN.BAT"
}

bat() { printf '%s\r\n' "$*" >>"$drive/RUN.BAT"; }

# The exit status of the command before, as a line "name status" in STATUS.TXT.
status_of() {
    bat "IF NOT ERRORLEVEL 1 ECHO $1 0 >> STATUS.TXT"
    bat "IF ERRORLEVEL 255 ECHO $1 255 >> STATUS.TXT"
    bat "IF ERRORLEVEL 1 IF NOT ERRORLEVEL 255 ECHO $1 other >> STATUS.TXT"
}

# Runs RUN.BAT on the drive in DOSBox, headless, bounded in time.
run_session() {
    local machine=$1
    cat >"$work/$machine.conf" <<EOF
[sdl]
output=surface
[dosbox]
machine=$machine
memsize=4
[cpu]
core=normal
cycles=fixed 20000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[autoexec]
@ECHO OFF
MOUNT C "$drive" > NUL
C:
CALL RUN.BAT
EXIT
EOF
    if ! HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 150 dosbox -conf "$work/$machine.conf" >"$work/$machine.log" 2>&1; then
        echo "FAIL: the DOSBox session on $machine did not end by itself"
        failures=$((failures + 1))
    fi
}

# ---- Comparisons ----------------------------------------------------------------------

# The characters of a text page dump, one line per row of 80.
page_text() {
    LC_ALL=C od -An -v -tu1 -w160 "$1" | LC_ALL=C awk '{
        text = ""
        for (i = 1; i <= NF; i += 2) text = text ($i < 32 || $i > 126 ? "?" : sprintf("%c", $i))
        print text
    }'
}

# For reading a difference: each row's characters (196 as "-"), and under them its
# attributes in hexadecimal.
page_listing() {
    LC_ALL=C od -An -v -tu1 -w160 "$1" | LC_ALL=C awk '{
        text = ""; attributes = ""
        for (i = 1; i <= NF; i += 2) {
            text = text ($i == 196 ? "-" : $i < 32 || $i > 126 ? "?" : sprintf("%c", $i))
            attributes = attributes sprintf("%02x", $(i + 1))
        }
        printf "%2d |%s|\n   %s\n", NR, text, attributes
    }'
}

# The counts of the entries in a text, in order; an entry may be split over two lines.
counts_in() {
    LC_ALL=C tr -d '\r\n' | LC_ALL=C grep -ao '#[ %0-9]* = *[%0-9,]*' |
        sed 's/.*= *//; s/[%,]//g' | tr '\n' ' '
}

compare() {  # name expected actual page|stream
    local name=$1 expected=$2 actual=$3
    if [ ! -f "$actual" ]; then
        echo "FAIL $name: $(basename "$actual") was not written"
        failures=$((failures + 1))
    elif cmp -s "$expected" "$actual"; then
        echo "ok   $name"
    else
        echo "FAIL $name: expected (<) and DOSBox (>) differ"
        if [ "$4" = page ]; then
            diff <(page_listing "$expected") <(page_listing "$actual")
        else
            diff <(od -An -c "$expected") <(od -An -c "$actual")
        fi
        failures=$((failures + 1))
    fi
}

# The model's page or stream for the counts a dump or a stream shows. A run that printed
# no entry where the model expects some leaves the tool without counts; it fails then.
model() {  # name counts expected-tool-arguments...
    local name=$1 counts=$2
    shift 2
    # shellcheck disable=SC2086
    if ! "$expected_tool" "$@" $counts >"$work/$name.expected" 2>"$work/$name.tool"; then
        echo "FAIL $name: no model for the counts \"$counts\": $(tail -1 "$work/$name.tool")"
        failures=$((failures + 1))
        return 1
    fi
}

# A page dump against the model's page for the counts the dump shows.
check_page() {  # name dump expected-tool-arguments...
    local name=$1 dump=$drive/$2
    shift 2
    [ -f "$dump" ] || { compare "$name" /dev/null "$dump" page; return; }
    model "$name" "$(page_text "$dump" | counts_in)" "$@" || { page_text "$dump"; return; }
    compare "$name" "$work/$name.expected" "$dump" page
}

# A redirected output against the model's stream for the counts it shows. The code
# location of a fatal report is left out here; check_location looks at it.
mask_location() { LC_ALL=C sed 's/ at address [0-9A-F]\{4\}:[0-9A-F]\{4\}/ at address -/'; }

check_stream() {  # name file expected-tool-arguments...
    local name=$1 file=$drive/$2
    shift 2
    [ -f "$file" ] || { compare "$name" /dev/null "$file" stream; return; }
    model "$name" "$(counts_in <"$file")" --stream "$@" || { cat "$file"; return; }
    mask_location <"$work/$name.expected" >"$work/$name.expected-masked"
    mask_location <"$file" >"$work/$name.actual"
    compare "$name" "$work/$name.expected-masked" "$work/$name.actual" stream
}

check_status() {  # name expected
    local got
    got=$(tr -d '\r' <"$drive/STATUS.TXT" 2>/dev/null | awk -v n="$1" '$1 == n { print $2 }')
    if [ "$got" = "$2" ]; then
        echo "ok   $1 status $2"
    else
        echo "FAIL $1: exit status ${got:-unknown}, expected $2"
        failures=$((failures + 1))
    fi
}

# The fatal report's location must be our code segment and the return address of a
# call of fatalError in KRELO.COM.
check_location() {  # name file
    local location offset
    location=$(LC_ALL=C grep -ao 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$drive/$2" | cut -c12-)
    offset=$(printf '%x' "0x${location#*:}" 2>/dev/null)
    if objdump -d -m i8086 --no-show-raw-insn "$dos/KRELO.elf" | awk -v at="$offset:" '
        $1 == at { found = previous ~ /call.*fatalError/ } { previous = $0 }
        END { exit !found }'; then
        echo "ok   $1 location $location"
        locations+=("${location%:*}")
    else
        echo "FAIL $1: location ${location:-none} is not the return from a fatalError call"
        failures=$((failures + 1))
    fi
}

blank_page() {  # a cleared 80 x 25 page in attribute $1
    local cell row=""
    cell=$(printf " \\x$1")
    for _ in $(seq 80); do row+=$cell; done
    for _ in $(seq 25); do printf '%s' "$row"; done
}

# ---- VGA: the screen, the streams, the keys, the fatal reports --------------------------

new_drive vga
bat "KRELO 2"
status_of screen
bat "SCRDUMP SCREEN.BIN"
bat "STUFFKEY 2D78"
bat "KRELO 5"
status_of key-screen
bat "SCRDUMP KEY.BIN"
bat "KRELO 3 < KEY.TXT"
status_of key-input
bat "SCRDUMP KEYIN.BIN"
bat "KRELO 3 > STREAM.TXT"
status_of stream
bat "SCRDUMP BLANK.BIN"
bat "KRELO 3 < EMPTY.TXT > ENDIN.TXT"
status_of end-of-input
# Keys from the BIOS buffer: Ctrl-C must not end the run by itself; F1 has no character;
# the enhanced keyboard's Right arrow comes as E0h with its scan code.
keys=("CTRLC 2E03" "F1 3B00" "RIGHT E04D")
for key in "${keys[@]}"; do
    set -- $key
    bat "STUFFKEY $2"
    bat "KRELO 5 > $1.TXT"
    status_of "$1"
done
bat "KRELO 3.5%% > MISMATCH.TXT"
status_of mismatch
bat "KRELO 0.5 > DIVZERO.TXT"
status_of division
run_session svga_s3

check_page screen SCREEN.BIN --tail " 2"
check_status screen 0
check_page key-screen KEY.BIN --tail " 5" --key-at 1
check_status key-screen 0
check_page key-input KEYIN.BIN --tail " 3" --input x
check_status key-input 0
check_stream stream STREAM.TXT --tail " 3"
check_status stream 0
blank_page 17 >"$work/blank.expected"
compare stream-page "$work/blank.expected" "$drive/BLANK.BIN" page
check_stream end-of-input ENDIN.TXT --tail " 3" --input ""
check_status end-of-input 0
for key in "${keys[@]}"; do
    set -- $key
    check_stream "$1" "$1.TXT" --tail " 5" --key-at 1
    check_status "$1" 0
done
locations=()
check_stream mismatch MISMATCH.TXT --tail " 3.5%"
check_status mismatch 255
check_location mismatch MISMATCH.TXT
check_stream division DIVZERO.TXT --tail " 0.5"
check_status division 255
check_location division DIVZERO.TXT
if [ "${#locations[@]}" -eq 2 ] && [ "${locations[0]}" != "${locations[1]}" ]; then
    echo "FAIL: the two reports name different code segments: ${locations[*]}"
    failures=$((failures + 1))
fi

# ---- CGA (cells written in the retrace, border) and Hercules (mode 7 at B000h) ----------

new_drive cga
bat "KRELO 1"
bat "SCRDUMP SCREEN.BIN"
run_session cga
check_page cga SCREEN.BIN --tail " 1"

new_drive hercules
bat "KRELO 1"
bat "SCRDUMP SCREEN.BIN"
run_session hercules
check_page hercules SCREEN.BIN --tail " 1" --monochrome

[ "$failures" -eq 0 ] || { echo "$failures DOS check(s) failed"; exit 1; }
echo "all DOS checks passed"

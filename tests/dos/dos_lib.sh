# Shared by the DOS scripts: sourced with the path of the host build's krelo as $1. Builds
# KRELO.COM and its helpers, then gives DOSBox sessions on fresh drives, dump readers and
# comparisons with the host core's model. Skipped (failed under CI=true) when DOSBox or
# 16-bit g++ is missing.

# shellcheck source=../missing_tool.sh
source "$(dirname "${BASH_SOURCE[0]}")/../missing_tool.sh"
command -v dosbox >/dev/null 2>&1 || missing_tool dosbox "dosbox is not installed, so KRELO.COM was not run"
# shellcheck source=dos_build.sh
source "$(dirname "${BASH_SOURCE[0]}")/dos_build.sh" "$1"
expected_tool=$build/tests/krelo_expected_screen
[ -x "$expected_tool" ] || { echo "FAIL: $expected_tool is missing"; exit 1; }

# shellcheck source=../failures.sh
source "$(dirname "${BASH_SOURCE[0]}")/../failures.sh"

# ---- DOSBox sessions ------------------------------------------------------------------

# A fresh C: drive for one machine type, with the programs and the input files.
new_drive() {
    drive=$work/$1
    mkdir -p "$drive"
    cp "$com" "$drive/KRELO.COM"
    cp "$dos"/{KRELOSTP,SCRDUMP,STUFFKEY,SETMODE,KEYLEFT,BRKSTATE}.COM "$drive/"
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

# A run on the screen: the page dumped before (for the cursor shape) and after it.
# Dump names are the DOS names <id>A.BIN and <id>B.BIN.
screen_run() {  # id krelo-command
    bat "SCRDUMP $1A.BIN"
    bat "$2"
    status_of "$1"
    bat "SCRDUMP $1B.BIN"
}

# Runs RUN.BAT on the drive in DOSBox, headless, bounded in time. Sessions that run at
# once need names of their own.
run_session() {  # machine [name]
    local machine=$1 name=${2:-$1}
    cat >"$work/$name.conf" <<EOF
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
    HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 10 150 dosbox -conf "$work/$name.conf" >"$work/$name.log" 2>&1 ||
        fail "the DOSBox session $name did not end by itself"
}

# ---- Reading dumps and streams ----------------------------------------------------------

# page_text, page_listing, counts_in, compare, model and mask_location.
# shellcheck source=../e2e/dump_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/dump_lib.sh"

# The five bytes after a page dump: cursor row and column from 0, shape start and end,
# the video mode.
cursor_of() { tail -c 5 "$1" | od -An -tu1 -N4 | xargs; }
shape_of() { tail -c 3 "$1" | od -An -tu1 -N2 | xargs; }
mode_of() { tail -c 1 "$1" | od -An -tx1 | xargs; }

# The first n counts of KRELOSTP.COM, KRELO.COM on the stepping clock of
# tests/dos/step_clock.cpp: 985 + 20i for the i-th.
stepped_counts() {  # n
    local i
    for ((i = 1; i <= $1; i++)); do printf '%d ' $((985 + 20 * i)); done
}

# The counts a run is compared with: with --stepped n first among the arguments, KRELOSTP's
# first n, so that the comparison holds the counts too; else those the run printed, read
# from standard input. The arguments left for the model are in $model_arguments.
counts_of_run() {  # [--stepped n] expected-tool-arguments...
    if [ "${1:-}" = --stepped ]; then
        run_counts=$(stepped_counts "$2")
        shift 2
    else
        run_counts=$(counts_in)
    fi
    model_arguments=("$@")
}

# ---- Comparisons ----------------------------------------------------------------------

# The page after a screen run against the model's page for its counts (counts_of_run);
# the cursor where the model's writer stopped, with the shape it had before the run.
check_page() {  # id columns rows [--stepped n] expected-tool-arguments...
    local id=$1
    check_page_in "$id" "${id}B.BIN" "${@:2}" || return
    check_cursor "$id" "$2" "$drive/${id}A.BIN" "$drive/${id}B.BIN"
}

# The page of one dump against the model's page. Status 1 when there is no dump or no
# model, so no cursor to check.
check_page_in() {  # id dump columns rows [--stepped n] expected-tool-arguments...
    local id=$1 dump=$drive/$2 columns=$3 rows=$4
    shift 4
    [ -f "$dump" ] || { fail "$id: $(basename "$dump") was not written"; return 1; }
    head -c $((columns * rows * 2)) "$dump" >"$work/$id.page"
    counts_of_run "$@" < <(page_text "$work/$id.page" "$columns")
    model "$id" "$run_counts" --size "$columns" "$rows" "${model_arguments[@]}" ||
        { page_text "$work/$id.page" "$columns"; return 1; }
    compare "$id" "$work/$id.expected" "$work/$id.page" "$columns"
    return 0
}

# The cursor after a run where the model's writer stopped (its "cursor R C" line in the
# tool's output), with the shape it had before the run. In the pending column DOS puts
# the cursor on column 1 of the next row.
check_cursor() {  # id columns dump-before dump-after
    local id=$1 columns=$2 before=$3 after=$4 row column expected actual
    read -r row column < <(sed -n 's/.*cursor \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$work/$id.tool")
    [ "$column" -le "$columns" ] || { row=$((row + 1)) column=1; }
    expected="$((row - 1)) $((column - 1)) $(shape_of "$before")"
    actual=$(cursor_of "$after")
    if [ "$actual" = "$expected" ]; then
        echo "ok   $id cursor"
    else
        fail "$id: cursor (row, column from 0, shape) $actual, expected $expected"
    fi
}

# A redirected output against the model's stream for its counts (counts_of_run). The
# code location of a fatal report is left out here; check_location looks at it.
check_stream() {  # name file [--stepped n] expected-tool-arguments...
    local name=$1 file=$drive/$2
    shift 2
    [ -f "$file" ] || { fail "$name: $2 was not written"; return; }
    counts_of_run "$@" <"$file"
    model "$name" "$run_counts" --stream "${model_arguments[@]}" || { cat "$file"; return; }
    mask_location <"$work/$name.expected" >"$work/$name.expected-masked"
    mask_location <"$file" >"$work/$name.actual"
    compare "$name" "$work/$name.expected-masked" "$work/$name.actual" 0
}

# A page that shows nothing but the cleared screen, light grey on blue.
check_cleared() {  # name dump
    local row
    row=$(printf ' \x17%.0s' $(seq 80))
    for _ in $(seq 25); do printf '%s' "$row"; done >"$work/$1.expected"
    head -c 4000 "$drive/$2" >"$work/$1.page"
    compare "$1" "$work/$1.expected" "$work/$1.page" 80
}

check_status() {  # name expected
    local got
    got=$(tr -d '\r' <"$drive/STATUS.TXT" 2>/dev/null | awk -v n="$1" '$1 == n { print $2 }')
    if [ "$got" = "$2" ]; then
        echo "ok   $1 status $2"
    else
        fail "$1: exit status ${got:-unknown}, expected $2"
    fi
}

# The fatal report's location: the return address of a call of fatalError in KRELO.COM,
# in our code segment (the same for every report of one session).
locations=()
check_location() {  # name file
    local location offset
    location=$(LC_ALL=C grep -ao 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$drive/$2" | cut -c12-)
    offset=$(printf '%x' "0x${location#*:}" 2>/dev/null)
    if objdump -d -m i8086 --no-show-raw-insn "$elf" | awk -v at="$offset:" '
        $1 == at { found = previous ~ /call.*fatalError/ } { previous = $0 }
        END { exit !found }'; then
        echo "ok   $1 location $location"
        locations+=("${location%:*}")
    else
        fail "$1: location ${location:-none} is not the return from a fatalError call"
    fi
}


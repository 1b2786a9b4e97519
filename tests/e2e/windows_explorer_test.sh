#!/usr/bin/env bash
# krelo.exe started as Explorer starts it, in a new console of its own that closes when it
# ends: it waits after the average, after the halting line and after the fatal report's
# own prompt, with "Hit any key to return to system", until a key comes; the window then
# is the model's page with the prompt where the writer stopped, in the console's own
# colours, and the console's modes are as a new console has them. Started any other way
# it never waits: in a console shared with its starter, by a starter that is not
# Explorer, or with a redirected stream. The launcher plays Explorer and the user; Wine
# makes a console window only with an X display, so these runs have an Xvfb of their own.
#   bash windows_explorer_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../windows/wine_lib.sh
source "$(dirname "$0")/../windows/wine_lib.sh" "$1"

if [ -n "$wine_shared" ]; then
    # The fixture's display, which Wine's desktop took when the server started.
    [ -n "$wine_display" ] || missing_tool xvfb "Xvfb is not installed, so Wine made no console window"
    DISPLAY=$wine_display
    export DISPLAY
else
    command -v Xvfb >/dev/null 2>&1 || missing_tool xvfb "Xvfb is not installed, so Wine made no console window"
fi

# The launcher, as explorer.exe, and the same program under another name.
shell=$windows/tests/explorer
source_file=$repo/tests/windows/explorer_launch.cpp
if ! flock "$build/windows.lock" sh -c '
    { [ "$1/explorer.exe" -nt "$2" ] && [ "$1/explorer.exe" -nt "$4" ]; } || { mkdir -p "$1" &&
        "$3" -std=c++20 -O2 -Wall -Wextra -static -o "$1/explorer.tmp" "$2" -mconsole &&
        mv "$1/explorer.tmp" "$1/explorer.exe"; }' sh "$shell" "$source_file" "$mingw" \
    "$repo/tests/windows/launcher.h"; then
    echo "FAIL: building the launcher $shell/explorer.exe"
    exit 1
fi
mkdir -p "$work/bin"
cp "$shell/explorer.exe" "$work/bin/explorer.exe"
cp "$shell/explorer.exe" "$work/bin/launcher.exe"

if [ -z "$wine_shared" ]; then
    Xvfb -displayfd 5 -nolisten tcp -screen 0 1024x768x16 5>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    wine_before_exit() { kill "$xvfb" 2>/dev/null; }
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
    DISPLAY=:$(head -1 "$work/display")
    export DISPLAY

    # Wine's desktop, started with the prefix, found no display: a new server, a new desktop.
    wineserver -k
    wineserver -p
    # New consoles the size of the model's page.
    for value in ScreenBufferSize WindowSize; do
        wine reg add 'HKCU\Console' /v "$value" /t REG_DWORD /d 0x190050 /f >/dev/null 2>&1
    done
fi

prompt="Hit any key to return to system"

# The Unix process of this run's krelo.exe (Wine names it by its command line; the run's
# launcher passed its environment on).
krelo_process() {  # id
    local pid
    for pid in $(pgrep -f '^krelo'); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "KRELO_TEST_RUN=$work/$1"; then
            echo "$pid"
            return
        fi
    done
}

# Processor time used, in clock ticks (the fields after the command's name, in brackets).
busy_time() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'; }

# Runs krelo (exe=PATH, or the stepping one) with TAIL through a launcher until it ends;
# meanwhile, each time krelo has used no processor time for 3 s, tells the launcher it
# idles. With --halt, tells it once krelo has counted for a second and a half of processor
# time too, so that its key halts the run.
explorer_run() {  # id launcher tail [--halt] launcher-options...
    local id=$1 launcher=$2 tail=$3 halt=0
    shift 3
    if [ "${1:-}" = --halt ]; then halt=1; shift; fi
    printf '%s' "krelo$tail" >"$work/$id.cmd"
    local options=()
    for option in "$@"; do
        case $option in
        /*) options+=("$(win_path "$option")") ;;
        *) options+=("$option") ;;
        esac
    done
    KRELO_TEST_RUN=$work/$id timeout 200 wine "$work/bin/$launcher" "$(win_path "$work/$id")" \
        "$(win_path "${exe:-$step_exe}")" \
        "$(win_path "$work/$id.cmd")" "${options[@]}" </dev/null >"$work/$id.log" 2>&1 &
    local running=$! pid="" last="" now still=0
    while kill -0 "$running" 2>/dev/null; do
        sleep 0.1
        [ -n "$pid" ] && [ -d "/proc/$pid" ] || pid=$(krelo_process "$id")
        [ -n "$pid" ] || continue
        now=$(busy_time "$pid")
        [ -n "$now" ] || continue
        if [ "$halt" = 1 ] && [ "$now" -ge 150 ]; then
            : >"$work/$id.idle"
            halt=0
        fi
        if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0 last=$now; fi
        if [ "$still" -ge 30 ]; then
            : >"$work/$id.idle"
            still=0
        fi
    done
    wait "$running"
    echo "wine status $?" >>"$work/$id.log"
}

# The launcher's lines that begin with WORD.
facts_of() { awk -v line="$2" '$1 == line' "$work/$1.txt" 2>/dev/null; }  # id word

check_ended_alone() {  # id status
    local id=$1
    if grep -q '^still running' "$work/$id.txt" 2>/dev/null; then
        fail "$id: still running at the launcher's limit"
    elif [ -n "$(facts_of "$id" key)" ] || [ -n "$(facts_of "$id" prompt)" ]; then
        fail "$id: waited for a key ($(facts_of "$id" prompt | head -1))"
    else
        echo "ok   $id ended without waiting"
    fi
    check_status "$id" "$2"
}

# The window at prompt N against the model's page with the prompt written where the
# model's writer stopped, in the console's own colours; exactly N prompts were answered.
check_wait() {  # id N expected-tool-arguments...
    local id=$1 n=$2
    shift 2
    local prompts
    prompts=$(facts_of "$id" prompt | wc -l)
    [ "$prompts" = "$n" ] || { fail "$id: $prompts prompt(s) shown, expected $n"; return; }
    [ -f "$work/$id-$n.bin" ] || { fail "$id: no window at prompt $n"; return; }
    mask_page_location <"$work/$id-$n.bin" >"$work/$id.page"
    model "$id" "$(page_text "$work/$id.page" 80 | counts_in)" --size 80 25 "$@" ||
        { page_text "$work/$id.page" 80; return; }
    local row column attribute
    read -r row column < <(sed -n 's/.*cursor \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$work/$id.tool")
    [ "$column" -eq 1 ] || row=$((row + 1))
    attribute=$(fact "$id" before attribute | cut -d' ' -f1)
    AT=$(((row - 1) * 80)) TEXT=$prompt ATTRIBUTE=$attribute perl -0777 -pe '
        substr($_, $ENV{AT} * 2, length($ENV{TEXT}) * 2) =
            join "", map { $_ . chr(hex $ENV{ATTRIBUTE}) } split //, $ENV{TEXT}' \
        <"$work/$id.expected" | mask_page_location >"$work/$id.expected-masked"
    compare "$id at the prompt" "$work/$id.expected-masked" "$work/$id.page" 80
    check_modes "$id"
}

entries() { page_text "$1" 80 | counts_in | wc -w; }

# The runs go side by side, on the stepping clock but the one that measures nothing, which
# takes krelo.exe on the real clock.
: >"$work/empty"
# Explorer's start: the waits.
runs=()
explorer_run average explorer.exe " 2" & runs+=($!)
# The halting key at a known point: two stepped seconds into the run, the stepping clock
# holds until the key is in. A krelo.exe made elsewhere has no such clock: its key comes
# once it has counted for a second and a half.
if [ -n "${KRELO_EXE:-}" ]; then
    explorer_run halt explorer.exe " 30" --halt & runs+=($!)
else
    KRELO_CLOCK_HOLD_S=2 KRELO_CLOCK_HOLD_FILE=$(win_path "$work/halt.idle") \
        explorer_run halt explorer.exe " 30" & runs+=($!)
fi
exe=$krelo_exe explorer_run fatal explorer.exe " 3.5%" & runs+=($!)
# Every other start: no wait.
explorer_run shared explorer.exe " 2" --shared & runs+=($!)
explorer_run other launcher.exe " 2" & runs+=($!)
explorer_run output explorer.exe " 2" --stdout "$work/output.out" & runs+=($!)
explorer_run input explorer.exe " 2" --stdin "$work/empty" & runs+=($!)
wait "${runs[@]}"
# A launcher that ended without its status says why in its log.
for id in average halt fatal shared other output input; do
    grep -q '^status' "$work/$id.txt" 2>/dev/null || echo "$id: launcher's log: $(cat "$work/$id.log")"
done

check_wait average 1 --tail " 2"
check_status average 0

check_wait halt 1 --tail " 30" --key-at "$(entries "$work/halt-1.bin")"
check_status halt 0

check_wait fatal 2 --tail " 3.5%"
check_status fatal 255

check_ended_alone shared 0
check_modes shared

check_ended_alone other 0

check_ended_alone output 0
check_stream output "$work/output.out" --tail " 2"

check_ended_alone input 0

finish

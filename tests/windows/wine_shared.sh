#!/usr/bin/env bash
# One Wine prefix for all the Windows scripts of a ctest run (the fixture wine, as
# tests/CMakeLists.txt sets it up): made once in DIR and kept there, with one persistent
# Wine server and one X display (Xvfb), which the Explorer runs need for their console
# windows. Wine's desktop starts with the server, so it gets the display from here.
# Every run of a script keeps its own folder, consoles and files; the scripts find DIR in
# KRELO_WINE_SHARED (wine_prefix.sh).
#   bash wine_shared.sh setup DIR
#   bash wine_shared.sh cleanup DIR
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: wine_shared.sh setup|cleanup DIR" >&2; exit 2; }
mode=$1
mkdir -p "$2"
shared=$(cd "$2" && pwd)
export WINEDEBUG=-all WINEPREFIX=$shared/prefix HOME=$shared/home LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"

# What an earlier run left: its server (and the prefix's processes with it), its display.
stop() {
    if command -v wineserver >/dev/null 2>&1 && [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1
    fi
    if [ -s "$shared/xvfb.pid" ]; then
        kill "$(cat "$shared/xvfb.pid")" 2>/dev/null
    fi
    rm -f "$shared/xvfb.pid" "$shared/display" "$shared/ready"
}

if [ "$mode" = cleanup ]; then
    stop
    exit 0
fi
[ "$mode" = setup ] || { echo "wine_shared.sh: unknown mode $mode" >&2; exit 2; }
stop
# Without Wine each script says what is missing, as it does alone.
command -v wine >/dev/null 2>&1 && command -v wineserver >/dev/null 2>&1 || exit 0
mkdir -p "$WINEPREFIX" "$HOME"

# ctest waits for every process that holds this script's output: the display, the server
# and Wine's own processes write to files.
if command -v Xvfb >/dev/null 2>&1; then
    rm -f "$shared/display.tmp"
    setsid Xvfb -displayfd 5 -nolisten tcp -screen 0 1024x768x16 5>"$shared/display.tmp" \
        </dev/null >"$shared/xvfb.log" 2>&1 &
    echo $! >"$shared/xvfb.pid"
    for _ in $(seq 100); do [ -s "$shared/display.tmp" ] && break; sleep 0.1; done
    [ -s "$shared/display.tmp" ] || { echo "FAIL: Xvfb did not start: $(cat "$shared/xvfb.log")"; exit 1; }
    DISPLAY=:$(head -1 "$shared/display.tmp")
    export DISPLAY
fi

log=$shared/setup.log
wineserver -p </dev/null >"$log" 2>&1
if [ ! -f "$WINEPREFIX/.krelo-made" ]; then
    if ! wineboot -i </dev/null >>"$log" 2>&1; then
        echo "FAIL: wineboot -i"
        cat "$log"
        exit 1
    fi
    : >"$WINEPREFIX/.krelo-made"
fi
# New consoles the size of the model's page (the Explorer runs); the first program of the
# server also starts Wine's desktop on the display.
for value in ScreenBufferSize WindowSize; do
    wine reg add 'HKCU\Console' /v "$value" /t REG_DWORD /d 0x190050 /f </dev/null >>"$log" 2>&1
done
[ -z "${DISPLAY:-}" ] || echo "$DISPLAY" >"$shared/display"
: >"$shared/ready"
echo "Wine prefix $WINEPREFIX ready${DISPLAY:+, display $DISPLAY}"

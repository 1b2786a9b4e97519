#!/usr/bin/env bash
# One Wine prefix for all the Windows scripts of a ctest run (the fixture wine, as
# tests/CMakeLists.txt sets it up): made once in DIR and kept there, with one persistent
# Wine server and one X display (Xvfb), which the Explorer runs need for their console
# windows. Wine's desktop, started here on that display, serves them all.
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
# New consoles the size of the model's page (the Explorer runs).
for value in ScreenBufferSize WindowSize; do
    wine reg add 'HKCU\Console' /v "$value" /t REG_DWORD /d 0x190050 /f </dev/null >>"$log" 2>&1
done
# Wine starts its desktop for the first program that asks for a window, with that
# program's display, and ends it a moment after the last such program. The console runs
# have no display, and a desktop started for one of them leaves every Explorer run
# without a console window: a window held open here, until the cleanup ends the server,
# keeps the desktop on the display from now on.
desktop_on_display() {
    local pid environment
    for pid in $(pgrep -f 'explorer\.exe /desktop'); do
        environment=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ")
        grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$environment" &&
            grep -qxF "DISPLAY=$DISPLAY" <<<"$environment" && return 0
    done
    return 1
}
if [ -n "${DISPLAY:-}" ]; then
    setsid wine notepad.exe </dev/null >>"$log" 2>&1 &
    for _ in $(seq 600); do desktop_on_display && break; sleep 0.1; done
    desktop_on_display || { echo "FAIL: Wine's desktop did not start on $DISPLAY"; cat "$log"; exit 1; }
fi
[ -z "${DISPLAY:-}" ] || echo "$DISPLAY" >"$shared/display"
: >"$shared/ready"
echo "Wine prefix $WINEPREFIX ready${DISPLAY:+, display $DISPLAY}"

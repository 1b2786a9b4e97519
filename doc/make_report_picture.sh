#!/usr/bin/env bash
# Makes doc/report.png: a real 6-second run of krelo in an 80 x 25 xterm under Xvfb,
# photographed once the run has ended and the terminal is back at the shell's modes.
# Needs xvfb, xterm, x11-utils, imagemagick, xdotool and a build (make build).
# Usage: doc/make_report_picture.sh [path/to/krelo] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

krelo=$(realpath "${1:-build/krelo}")
out=${2:-doc/report.png}
[ -x "$krelo" ] || { echo "no krelo at $krelo: run make build first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A display number of our own, so that a running X server is never touched.
display=
for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done

# The run, then a mark that it ended; the shell then sleeps so the window stays open.
title=krelo-report-picture
LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color \
    xterm -title "$title" -geometry 80x25 -fa 'DejaVu Sans Mono' -fs 12 -u8 \
    -bg black -fg lightgrey -xrm 'XTerm*color4: #0000aa' -xrm 'XTerm*color7: #aaaaaa' \
    -b 4 -e sh -c "'$krelo' 6; echo \$? > '$work/status'; sleep 120" &
pids+=($!)

# A 6-second run lasts about 12 seconds; allow a loaded machine a generous margin.
for _ in $(seq 120); do [ -s "$work/status" ] && break; sleep 0.5; done
[ -s "$work/status" ] || { echo "the run did not end" >&2; exit 1; }
[ "$(cat "$work/status")" = 0 ] || { echo "krelo ended with status $(cat "$work/status")" >&2; exit 1; }
sleep 1  # the last bytes reach the window

window=$(xdotool search --name "^$title\$" | head -n 1)
import -window "$window" -strip "$work/report.png"
mv "$work/report.png" "$out"
echo "wrote $out"

#!/usr/bin/env bash
# Runs krelo.exe (output to a file, input an idle pipe) and the minimal loop of the same
# unit for Windows in turn under Wine, a few rounds each, and prints the ratio of their
# averages. Under Wine both count Wine's clock, so only the ratio says something about
# krelo.exe. A measurement, not a test.
#   bench/compare_windows.sh [BUILD_DIR] [SECONDS] [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-8}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
krelo=$build/windows/krelo.exe
minimal=$build/windows/bench/minimal_loop.exe
[ -f "$krelo" ] || { echo "missing $krelo: run 'make windows' first" >&2; exit 1; }
mkdir -p "$(dirname "$minimal")"
# The same compiler and optimisation as krelo.exe's release build.
compiler=$(command -v x86_64-w64-mingw32-g++-posix || echo x86_64-w64-mingw32-g++)
"$compiler" -std=c++20 -O2 -static -o "$minimal" "$here/minimal_loop_windows.cpp"

work=$(mktemp -d)
export WINEDEBUG=-all WINEPREFIX=$work/prefix HOME=$work/home LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX" "$HOME"
# An input that stays open with nothing in it: no key ever comes, the run goes its length.
exec 3< <(exec sleep 100000 2>/dev/null)
idle_input=$!
trap 'kill "$idle_input" 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
wineserver -p
wineboot -i >/dev/null 2>&1

sum_k=0
sum_m=0
for ((round = 1; round <= rounds; round++)); do
    wine "$krelo" "$seconds" <&3 >"$work/k.txt" 2>/dev/null
    # The average line: "...amounts is:  %12,345,678" or "  123,456"; digits only.
    k=$(tr -d '\r' <"$work/k.txt" | grep 'amounts is:' | sed 's/.*amounts is://' | tr -cd '0-9')
    m=$(wine "$minimal" "$seconds" </dev/null 2>/dev/null | tr -cd '0-9')
    echo "round $round: krelo.exe $k, minimal loop $m"
    sum_k=$((sum_k + k))
    sum_m=$((sum_m + m))
done
awk -v k="$sum_k" -v m="$sum_m" -v r="$rounds" \
    'BEGIN { printf "averages: krelo.exe %d, minimal loop %d, ratio krelo.exe/minimal %.4f\n", k/r, m/r, k/m }'

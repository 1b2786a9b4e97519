#!/usr/bin/env bash
# Runs krelo.exe (its report redirected to a file, as `krelo 8 > k.txt` in a console) and
# the minimal loop of the same unit for Windows in turn under Wine, a few rounds each, and
# prints the ratio of their averages. Under Wine both count Wine's clock, so only the
# ratio says something about krelo.exe. A measurement, not a test. The console is a
# private tmux pane, so no key comes and the run goes its length.
#   bench/compare_windows.sh [BUILD_DIR] [SECONDS] [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-8}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
krelo=$build/windows/krelo.exe
minimal=$build/windows/bench/minimal_loop.exe
[ -f "$krelo" ] || { echo "missing $krelo: run 'make windows' first" >&2; exit 1; }
for tool in wine tmux; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
mkdir -p "$(dirname "$minimal")"
# The same compiler and optimisation as krelo.exe's release build.
compiler=$(command -v x86_64-w64-mingw32-g++-posix || echo x86_64-w64-mingw32-g++)
"$compiler" -std=c++20 -O2 -static -o "$minimal" "$here/minimal_loop.cpp"

work=$(mktemp -d)
socket=krelo-bench-$$
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; WINEPREFIX=$work/prefix wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

cat >"$work/rounds.sh" <<EOF
export WINEDEBUG=-all WINEPREFIX=$work/prefix HOME=$work/home LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
mkdir -p "\$WINEPREFIX" "\$HOME"
wineserver -p
wineboot -i >/dev/null 2>&1
krelo_average() {
    wine "$krelo" $seconds >"$work/k.txt" 2>/dev/null
    # The average line: "...amounts is:  %12,345,678" or "  123,456"; digits only.
    tr -d '\r' <"$work/k.txt" | grep 'amounts is:' | sed 's/.*amounts is://' | tr -cd '0-9'
}
minimal_average() { wine "$minimal" $seconds 2>/dev/null | tr -cd '0-9'; }
for round in \$(seq $rounds); do
    # Each goes first every other round, so a drift of the machine's load favours neither.
    [ \$((round % 2)) = 1 ] || m=\$(minimal_average)
    k=\$(krelo_average)
    [ \$((round % 2)) = 0 ] || m=\$(minimal_average)
    echo "\$k \$m" >>"$work/rounds"
done
touch "$work/done"
exec sleep 100000
EOF
tm new-session -d -x 80 -y 25 "bash $work/rounds.sh"

shown=0
while :; do
    [ -f "$work/done" ] && finished=1 || finished=0
    if [ -f "$work/rounds" ]; then
        awk -v from="$shown" 'NR > from {
            printf "round %d: krelo.exe %d, minimal loop %d, ratio %.4f\n", NR, $1, $2, $1 / $2 }' \
            "$work/rounds"
        shown=$(wc -l <"$work/rounds")
    fi
    [ "$finished" = 1 ] && break
    sleep 1
done
# On a shared machine single rounds swing by several per cent: the median of the rounds'
# ratios beside the ratio of the averages.
awk '{ print $1, $2, $1 / $2 }' "$work/rounds" | sort -n -k3 | awk '
    { k += $1; m += $2; ratio[NR] = $3 }
    END {
        median = NR % 2 ? ratio[(NR + 1) / 2] : (ratio[NR / 2] + ratio[NR / 2 + 1]) / 2
        printf "averages: krelo.exe %d, minimal loop %d, ratio krelo.exe/minimal %.4f;", k/NR, m/NR, k/m
        printf " median of the rounds %.4f\n", median
    }'

#!/usr/bin/env bash
# The static program against the dynamic one, alternating in one run, and the ratio of
# their averages (static / dynamic). A measurement, not a test: numbers vary with the
# machine. Either two programs, or a KRELO_STATIC tree, whose krelo is the static program
# and preloadable/krelo its twin on the shared C library:
#   bench/static_ratio.sh [BUILD_DIR | STATIC DYNAMIC] [SECONDS] [ROUNDS]
set -euo pipefail
if [ $# -ge 2 ] && [ -f "$1" ] && [ -f "$2" ]; then
    static=$1 dynamic=$2
    shift 2
else
    build=${1:-build-static}
    static=$build/krelo dynamic=$build/preloadable/krelo
    shift $(($# > 0 ? 1 : 0))
fi
seconds=${1:-5}
rounds=${2:-6}
for f in "$static" "$dynamic"; do
    [ -x "$f" ] || { echo "missing $f: configure a tree with -DKRELO_STATIC=ON and build it" >&2; exit 1; }
done
readelf -lW "$static" | grep -q 'program interpreter' && { echo "$static is not static" >&2; exit 1; }
readelf -lW "$dynamic" | grep -q 'program interpreter' || { echo "$dynamic is not dynamic" >&2; exit 1; }
# An input that stays open with nothing in it: no key ever comes, the run goes its length.
exec 3< <(exec sleep 100000 2>/dev/null)
idle_input=$!
trap 'kill "$idle_input" 2>/dev/null || true' EXIT
average() {  # program: the average line's digits
    "$1" "$seconds" <&3 2>/dev/null | tr -d '\r' | grep 'amounts is:' | sed 's/.*amounts is://' | tr -cd '0-9'
}
sum_s=0
sum_d=0
for ((round = 1; round <= rounds; round++)); do
    # Which goes first changes every round, so that a drift of the machine's load
    # weighs on both alike.
    if ((round % 2)); then
        s=$(average "$static")
        d=$(average "$dynamic")
    else
        d=$(average "$dynamic")
        s=$(average "$static")
    fi
    echo "round $round: static $s, dynamic $d"
    sum_s=$((sum_s + s))
    sum_d=$((sum_d + d))
done
awk -v s="$sum_s" -v d="$sum_d" -v r="$rounds" \
    'BEGIN { printf "averages: static %d, dynamic %d, ratio static/dynamic %.4f\n", s/r, d/r, s/d }'

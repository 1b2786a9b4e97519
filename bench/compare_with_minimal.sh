#!/usr/bin/env bash
# Runs krelo and the minimal loop of the same unit in turn, a few rounds each, and prints
# the ratio of their averages. A measurement, not a test: numbers vary with the machine.
#   bench/compare_with_minimal.sh [BUILD_DIR] [SECONDS] [ROUNDS]
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-5}
rounds=${3:-3}
krelo=$build/krelo
minimal=$build/bench/krelo_minimal_loop
for f in "$krelo" "$minimal"; do
    [ -x "$f" ] || { echo "missing $f: run 'make bench' first" >&2; exit 1; }
done
# An input that stays open with nothing in it: no key ever comes, the run goes its length.
exec 3< <(exec sleep 100000 2>/dev/null)
idle_input=$!
trap 'kill "$idle_input" 2>/dev/null || true' EXIT
sum_k=0
sum_m=0
for ((round = 1; round <= rounds; round++)); do
    # The average line: "...amounts is:  %12,345,678" or "  123,456"; digits only.
    k=$("$krelo" "$seconds" <&3 2>/dev/null | tr -d '\r' | grep 'amounts is:' \
        | sed 's/.*amounts is://' | tr -cd '0-9')
    m=$("$minimal" "$seconds")
    echo "round $round: krelo $k, minimal loop $m"
    sum_k=$((sum_k + k))
    sum_m=$((sum_m + m))
done
awk -v k="$sum_k" -v m="$sum_m" -v r="$rounds" \
    'BEGIN { printf "averages: krelo %d, minimal loop %d, ratio krelo/minimal %.4f\n", k/r, m/r, k/m }'

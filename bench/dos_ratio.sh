#!/usr/bin/env bash
# KRELO.COM against MINLOOP.COM, the same unit of work in a hand-written loop, in headless
# DOSBox with a fixed instruction budget per emulated millisecond, so that the counts
# depend on the code alone. Each round runs both for the same number of seconds and
# prints their averages; the last line is the ratio over all rounds (1.00: KRELO's count
# step costs no more than the unit itself). A measurement, not a test.
#   bench/dos_ratio.sh [BUILD_DIR] [SECONDS] [ROUNDS]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-build}" && cd "${1:-build}" && pwd)
seconds=${2:-8}
rounds=${3:-3}
command -v dosbox >/dev/null || { echo "dosbox is not installed" >&2; exit 1; }
make -s -C "$repo" dos BUILD="$build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/dos/{KRELO,MINLOOP}.COM "$work/"
cat >"$work/bench.conf" <<EOF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=4
[cpu]
core=normal
cputype=386
cycles=fixed 20000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[autoexec]
@ECHO OFF
MOUNT C "$work" > NUL
C:
KRELO $seconds > K.TXT
MINLOOP $seconds > M.TXT
EXIT
EOF

# The counts of KRELO's entries ("#  1 =  56,321", perhaps split over two lines), and
# MINLOOP's lines.
krelo_counts() {
    LC_ALL=C tr -d '\r\n' <"$1" | LC_ALL=C grep -ao '#[ %0-9]* = *[%0-9,]*' |
        sed 's/.*= *//; s/[%,]//g'
}
minloop_counts() { tr -d '\r' <"$1"; }
average() { awk '{ sum += $1; n++ } END { if (n) printf "%d %d\n", sum / n, n }'; }

sum_k=0
sum_m=0
for ((round = 1; round <= rounds; round++)); do
    rm -f "$work"/{K,M}.TXT
    HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout $((seconds * 6 + 60)) dosbox -conf "$work/bench.conf" >"$work/dosbox.log" 2>&1 ||
        { echo "the DOSBox session did not end by itself" >&2; exit 1; }
    read -r k nk < <(krelo_counts "$work/K.TXT" | average)
    read -r m nm < <(minloop_counts "$work/M.TXT" | average)
    if [ "${nk:-0}" -ne "$seconds" ] || [ "${nm:-0}" -ne "$seconds" ]; then
        echo "round $round: expected $seconds counts each, got ${nk:-0} and ${nm:-0}" >&2
        exit 1
    fi
    echo "round $round: KRELO $(krelo_counts "$work/K.TXT" | sort -n | sed -n '1p;$p' |
        paste -sd-) (average $k), MINLOOP $(minloop_counts "$work/M.TXT" | sort -n |
        sed -n '1p;$p' | paste -sd-) (average $m); ratio $(awk -v k="$k" -v m="$m" \
        'BEGIN { printf "%.3f", k / m }')"
    sum_k=$((sum_k + k))
    sum_m=$((sum_m + m))
done
awk -v k="$sum_k" -v m="$sum_m" -v r="$rounds" 'BEGIN {
    printf "averages: KRELO %d, MINLOOP %d; ratio KRELO/MINLOOP %.3f\n", k / r, m / r, k / m }'

#!/usr/bin/env bash
# Builds the number reader's fuzz target with libFuzzer and the address and undefined
# behaviour sanitizers, then fuzzes it for a bounded time from the seed corpus.
#   fuzz/run.sh [seconds]     (default 20; BUILD_DIR overrides the output folder)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
build="${BUILD_DIR:-$root/build-fuzz}"
work="$root/fuzz/corpus-run"  # new inputs go here; the seeds stay as committed
mkdir -p "$build" "$work"

clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer -fno-exceptions \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Wall -Wextra -Wpedantic -Werror -I"$root/src" \
    "$root/fuzz/number_reader_fuzz.cpp" "$root/src/measure/number_reader.cpp" \
    "$root/src/measure/nearest_double.cpp" \
    -o "$build/number_reader_fuzz"

log="$build/number_reader_fuzz.log"
status=0
"$build/number_reader_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/" "$work" "$root/fuzz/corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "number_reader_fuzz: failed (status $status); see $log" >&2
    exit "$status"
fi
grep -E '^Done [0-9]+ runs' "$log"

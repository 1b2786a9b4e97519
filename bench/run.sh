#!/usr/bin/env bash
# Runs the count-step benchmarks and prints the ratio of the program's step to the bare
# unit (1.00 means the count phase adds nothing to the unit of work).
#   bench/run.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/krelo_bench" --benchmark_filter='programCountStep|bareUnit' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=csv
awk -F, '$1 ~ /_median"?$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); ns[$1] = $3 }
    END {
        if (!("programCountStep" in ns) || !("bareUnit" in ns)) { print "missing results"; exit 1 }
        printf "median ns per step: program %.2f, bare unit %.2f; ratio program/bare %.3f\n",
            ns["programCountStep"], ns["bareUnit"], ns["programCountStep"] / ns["bareUnit"]
    }' "$out"

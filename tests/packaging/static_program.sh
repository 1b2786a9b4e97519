#!/usr/bin/env bash
# A KRELO_STATIC tree's program needs nothing of the machine: no program interpreter, no
# shared library, and it runs (the fatal report, status 255). A link that took the
# shared C library after all (-static-libstdc++ and -static-libgcc beside -static-pie
# do that, without a warning) fails here.
#   bash static_program.sh path/to/krelo
set -euo pipefail
binary=${1:?usage: $0 path/to/krelo}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
headers=$(readelf -lW "$binary") || fail "readelf cannot read $binary"
dynamic=$(readelf -dW "$binary")
! grep -q 'Requesting program interpreter' <<<"$headers" ||
    fail "$binary has a program interpreter: $(grep -o 'interpreter: [^]]*' <<<"$headers")"
! grep -q '(NEEDED)' <<<"$dynamic" ||
    fail "$binary needs shared libraries: $(grep '(NEEDED)' <<<"$dynamic" | grep -o '\[.*\]' | tr '\n' ' ')"
echo "ok: no program interpreter, no NEEDED entry ($(file -b "$binary" | cut -d, -f1-2))"
# Run as the tree's tests run it: under the emulator of a foreign build.
read -r -a run <<<"${KRELO_EMULATOR:-}"
status=0
out=$(setsid -w "${run[@]}" "$binary" '3.5%' </dev/null 2>&1) || status=$?
[ "$status" = 255 ] || fail "krelo 3.5%: status $status, want 255: $out"
grep -q '^Type mismatch in module ZRQKRELO at address' <<<"$out" || fail "no fatal report: $out"
echo "ok: the fatal report, status 255"

#!/usr/bin/env bash
# test-foreign.sh <triple> <path/to/krelo>: checks one Linux binary of a foreign
# architecture, as it was archived, under qemu-user: a redirected 2-second run equal to
# the model's byte stream, the fatal report with status 255, a screen in tmux equal to
# the model's, and TERM=vt100 in monochrome. The model (built for this machine) and the
# stepping clock (built for the target) go under
# ${KRELO_RELEASE_BUILD:-$KRELO_SOURCE/build-release}/test-foreign-<triple>.
set -euo pipefail

usage="usage: $0 <aarch64-linux-gnu|armv7-linux-gnueabihf> <path/to/krelo>"
triple=${1:?$usage}
binary=$(realpath "${2:?$usage}")
KRELO_SOURCE=${KRELO_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
# shellcheck source=targets.sh
source "$KRELO_SOURCE/cmake/release/targets.sh"
foreign "$triple" 2>/dev/null || { echo "$usage" >&2; exit 2; }
qemu=$(target "$triple" qemu)
sysroot=$(target "$triple" sysroot)
arch=$(target "$triple" arch)
machine=$(target "$triple" machine)
tools=${KRELO_RELEASE_BUILD:-$KRELO_SOURCE/build-release}/test-foreign-$triple

say() { echo "test-foreign.sh $triple: $*"; }

[ "$(od -An -t u2 -j 18 -N 2 "$binary" | tr -d ' ')" = "$machine" ] ||
    { say "FAIL: $binary is not a $triple program: $(file -b "$binary")"; exit 1; }

# The model of the report, for this machine; the stepping clock, for the target.
build_tool() {  # dir target [cmake options...]
    local dir=$1 target=$2
    shift 2
    [ -f "$dir/CMakeCache.txt" ] || cmake -S "$KRELO_SOURCE" -B "$dir" -DKRELO_TESTS=ON "$@" >"$dir.log" 2>&1 ||
        { cat "$dir.log" >&2; say "FAIL: configuring $dir"; exit 1; }
    cmake --build "$dir" --target "$target" -j "${JOBS:-4}" >>"$dir.log" 2>&1 ||
        { tail -30 "$dir.log" >&2; say "FAIL: building $target"; exit 1; }
}
mkdir -p "$tools"
build_tool "$tools/host" krelo_expected_screen
build_tool "$tools/target" krelo_step_clock -DCMAKE_TOOLCHAIN_FILE="$KRELO_SOURCE/cmake/toolchain-$triple.cmake"

# A binary that takes libtinfo from the system (the .deb's) finds the target's copy.
KRELO_EMULATOR="$qemu -L $sysroot"
if readelf -d "$binary" | grep 'NEEDED.*libtinfo' >/dev/null; then
    KRELO_EMULATOR+=" -E LD_LIBRARY_PATH=${KRELO_CROSS_TINFO:-$KRELO_SOURCE/build-release/tinfo-$arch}"
fi
export KRELO_EMULATOR
set -- "$binary"
source "$KRELO_SOURCE/tests/e2e/lib.sh"
EXPECTED_SCREEN=$tools/host/tests/krelo_expected_screen
STEP_CLOCK=$tools/target/tests/libkrelo_step_clock.so
open_idle_input

# expect_stream FILE MODEL-OPTIONS...: FILE equals the model's byte stream, but for the
# fatal report's code location, which differs by build.
expect_stream() {
    local file=$1
    shift
    "$EXPECTED_SCREEN" --stream "$@" >"$WORK/want" 2>/dev/null
    sed -E 's/address [0-9A-F]{4}:[0-9A-F]{4}/address 0001:2345/' "$file" >"$WORK/got"
    cmp -s "$WORK/want" "$WORK/got" || {
        diff <(od -c "$WORK/want") <(od -c "$WORK/got") | head -20 >&2
        fail "$file differs from the model's stream ($*)"
    }
}

# The clock steps by 1 us a reading, so every second counts 1,000,000. A static program
# (a tarball's) takes no preload: it runs on the real clock, compared for its own counts.
got=0
if readelf -lW "$binary" | grep -q 'program interpreter'; then
    timeout 60 env LD_PRELOAD="$STEP_CLOCK" KRELO_CLOCK_STEP_NS=1000 "${RUN_KRELO[@]}" 2 \
        <&3 >"$WORK/out" || got=$?
    counts=(1000000 1000000)
else
    timeout 60 "${RUN_KRELO[@]}" 2 <&3 >"$WORK/out" || got=$?
    mapfile -t counts < <(tr -d '\r\n' <"$WORK/out" | grep -oE '#[ %]*[0-9]+ =  %?-?[0-9,]+' |
        sed 's/.*=  %\{0,1\}//; s/,//g')
    [ "${#counts[@]}" = 2 ] || fail "redirected 2-second run: ${#counts[@]} counts, not 2"
fi
[ "$got" = 0 ] || fail "redirected 2-second run: status $got"
expect_stream "$WORK/out" --tail 2 --input-open "${counts[@]}"
pass "redirected 2-second run equals the model's stream"

got=0
timeout 60 "${RUN_KRELO[@]}" 3.5% <&3 >"$WORK/out" || got=$?
[ "$got" = 255 ] || fail "krelo 3.5%: status $got, want 255"
grep -qE '^Type mismatch in module ZRQKRELO at address [0-9A-F]{4}:[0-9A-F]{4} *$' \
    <(tr -d '\r' <"$WORK/out") || fail "krelo 3.5%: no code location"
expect_stream "$WORK/out" --tail 3.5% --input-open
pass "fatal report: status 255, stream equals the model's"

start_krelo 80 25 2
wait_for_end 60
[ "$(status)" = 0 ] || fail "2-second run in tmux: status $(status)"
expect_screen 80 25 --tail 2
expect_terminal_restored_as_model 25
pass "2-second run in tmux: screen equals the model, terminal restored"

# A terminal without colours by its terminfo description: the monochrome screen.
RUN_KRELO=(env TERM=vt100 "${RUN_KRELO[@]}")
start_krelo 80 25 2
wait_for_end 60
[ "$(status)" = 0 ] || fail "TERM=vt100: status $(status)"
expect_screen 80 25 --tail 2 --monochrome
expect_terminal_restored_as_model 25
pass "TERM=vt100: monochrome screen equals the model, terminal restored"
say "all checks passed for $binary"

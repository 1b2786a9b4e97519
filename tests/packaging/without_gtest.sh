#!/usr/bin/env bash
# Without GoogleTest a fresh tree configures and builds krelo, `make run` runs it, and
# `make test` fails, naming the packages to install: it never passes with fewer tests.
# CMake is told that GoogleTest is not there, as on a machine without the packages.
set -uo pipefail
export LC_ALL=C
repo=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../failures.sh
source "$repo/tests/failures.sh"

# A quick build: the subject here is the set-up, not the program's speed.
flags="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=Debug -DKRELO_LTO=OFF"
make_in_tree() { make -s -C "$repo" BUILD="$work/build" CMAKE_FLAGS="$flags" JOBS=2 "$@"; }

# setsid: the run has no terminal of the caller's to draw on. Its input is a pipe that
# stays open with nothing in it, so the run goes its full length.
exec 3< <(sleep 600)
idle=$!
trap 'kill "$idle" 2>/dev/null; rm -rf "$work"' EXIT
if ! setsid -w make -s -C "$repo" run BUILD="$work/build" CMAKE_FLAGS="$flags" JOBS=2 \
    ARGS=' 1' <&3 >"$work/run.out" 2>"$work/run.err"; then
    cat "$work/run.err"
    fail "make run without GoogleTest"
fi
grep -q 'GoogleTest not found' "$work/run.err" ||
    fail "configuring said nothing of the missing GoogleTest"
grep -aq 'The average of the  1  amounts is:' "$work/run.out" || fail "make run gave no report: $(head -c 300 "$work/run.out")"

if make_in_tree test >"$work/test.out" 2>&1; then
    fail "make test passed without GoogleTest"
fi
grep -q 'apt-get install libgtest-dev libgmock-dev' "$work/test.out" ||
    fail "make test did not name the packages: $(tail -5 "$work/test.out")"
[ -x "$work/build/krelo" ] || fail "no krelo was built"
[ ! -e "$work/build/tests/krelo_unit_tests" ] || fail "unit tests were built without GoogleTest"

[ "$failures" -eq 0 ] && echo "ok: without GoogleTest, make run works and make test refuses"
exit $((failures > 0))

#!/usr/bin/env bash
# The core's unit tests, the allocation check and the console backend's own tests, built
# with mingw-w64 as Windows programs (the krelo_windows_test_build target) and run under
# Wine in a private prefix.
#   bash windows_unit_test.sh path/to/build/krelo
set -uo pipefail

build=$(cd "$(dirname "$1")" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
mingw=x86_64-w64-mingw32-g++-posix

# shellcheck source=../missing_tool.sh
source "$repo/tests/missing_tool.sh"
command -v "$mingw" >/dev/null 2>&1 ||
    missing_tool g++-mingw-w64-x86-64 "$mingw is not installed, so the Windows unit tests were not built"
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
    missing_tool "wine wine64" "wine is not installed, so the Windows unit tests were not run"
fi

# shellcheck source=../windows/wine_prefix.sh
source "$repo/tests/windows/wine_prefix.sh"

failures=0
for program in krelo_unit_tests krelo_allocation_tests krelo_windows_tests; do
    exe=$build/windows-test/$program.exe
    if [ ! -f "$exe" ]; then
        echo "FAIL: no $exe (cmake --build: target krelo_windows_test_build)"
        failures=$((failures + 1))
        continue
    fi
    # Standard input from nowhere: no test may wait for a console.
    if timeout 120 wine "$exe" --gtest_brief=1 </dev/null >"$work/$program.log" 2>&1; then
        echo "ok: $program.exe ($(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' \
            "$work/$program.log" | head -1))"
    else
        echo "FAIL: $program.exe under Wine"
        cat "$work/$program.log"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))

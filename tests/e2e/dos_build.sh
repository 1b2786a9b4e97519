# Sourced by the DOS scripts with the path of the host build's krelo as $1: builds
# KRELO.COM and its helpers into $build/dos, or is skipped (failed under CI=true) when g++
# cannot make 16-bit code.

build=$(cd "$(dirname "$1")" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if ! echo '#include <string_view>' |
    g++ -std=c++20 -m16 -ffreestanding -fsyntax-only -x c++ - 2>/dev/null; then
    # shellcheck source=../missing_tool.sh
    source "$repo/tests/missing_tool.sh"
    missing_tool g++-multilib "g++ cannot build 16-bit code here, so KRELO.COM was not built"
fi
# Several DOS scripts may run at once: one builds KRELO.COM while the others wait.
if ! flock "$build/dos.lock" make -s -C "$repo" dos BUILD="$build" >/dev/null; then
    echo "FAIL: make dos"
    exit 1
fi
dos=$build/dos

# Sourced by the DOS scripts with the path of the host build's krelo as $1: finds
# KRELO.COM and its helpers in $build/dos (made by the build.dos fixture, the krelo_dos
# target), or is skipped (failed under CI=true) when g++ cannot make 16-bit code.
# The program under test is $com with the symbols of $elf: the one built there, or a
# KRELO.COM from elsewhere (a release package) given as KRELO_COM, with KRELO_ELF its
# linked image when that is not the one built here. KRELOSTP.COM is the same program on
# a stepping clock.

build=$(cd "$(dirname "$1")" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if ! echo '#include <string_view>' |
    g++ -std=c++20 -m16 -ffreestanding -fsyntax-only -x c++ - 2>/dev/null; then
    # shellcheck source=../missing_tool.sh
    source "$repo/tests/missing_tool.sh"
    missing_tool g++-multilib "g++ cannot build 16-bit code here, so KRELO.COM was not built"
fi
dos=$build/dos
[ -f "$dos/KRELO.COM" ] || { echo "FAIL: no $dos/KRELO.COM (cmake --build: target krelo_dos)"; exit 1; }
com=${KRELO_COM:-$dos/KRELO.COM}
elf=${KRELO_ELF:-$dos/KRELO.elf}
# The symbols must be those of the program that runs, or the checks read the wrong code.
image=$(mktemp)
if ! objcopy -O binary "$elf" "$image" || ! cmp -s "$image" "$com"; then
    echo "FAIL: $com is not the image of $elf"
    rm -f "$image"
    exit 1
fi
rm -f "$image"
# KRELOSTP.COM, the program on the tests' stepping clock, is linked from this tree's
# objects: it stands for the program under test only when that is this tree's KRELO.COM.
if ! cmp -s "$com" "$dos/KRELO.COM" || [ ! -f "$dos/KRELOSTP.COM" ]; then
    echo "FAIL: no $dos/KRELOSTP.COM linked from the objects of $com"
    exit 1
fi

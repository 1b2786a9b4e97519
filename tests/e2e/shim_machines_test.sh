# The fault shim builds for every machine the releases cover, each with its own
# breakpoint and illegal instruction, and for one it knows no instruction of (s390x),
# where it raises the signals itself. A default build with the tests on needs it there.
set -euo pipefail

SHIM=$(cd "$(dirname "$0")/../tools" && pwd)/signal_shim.cpp
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in clang++ llvm-objdump llvm-nm; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# With the x86-64 headers, for a machine without a sysroot here: enough to compile.
host_headers="-nostdinc++ -isystem /usr/include/c++/12 -isystem /usr/include/x86_64-linux-gnu/c++/12 -isystem /usr/include/x86_64-linux-gnu"
arm64="--target=aarch64-linux-gnu --sysroot=/usr/aarch64-linux-gnu --gcc-toolchain=/usr"
armhf="--target=armv7-linux-gnueabihf --sysroot=/usr/arm-linux-gnueabihf --gcc-toolchain=/usr"
# name | compiler options | what the breakpoint fault becomes | the illegal instruction one
while IFS='|' read -r name options trap_pattern illegal_pattern; do
    # shellcheck disable=SC2086
    clang++ -std=c++20 -O2 -fPIC -c $options "$SHIM" -o "$WORK/$name.o" 2>"$WORK/$name.log" ||
        fail "$name: the shim does not build: $(head -5 "$WORK/$name.log")"
    llvm-objdump -d --no-show-raw-insn "$WORK/$name.o" | tr '\t' ' ' >"$WORK/$name.s"
    llvm-nm -u "$WORK/$name.o" | awk '{ print $NF }' >>"$WORK/$name.s"
    grep -qE "$trap_pattern" "$WORK/$name.s" || fail "$name: no '$trap_pattern' for the breakpoint"
    grep -qE "$illegal_pattern" "$WORK/$name.s" || fail "$name: no '$illegal_pattern' for SIGILL"
    echo "ok: $name: the shim builds, with its own breakpoint and illegal instruction"
done <<TABLE
x86-64|--target=x86_64-linux-gnu| int3$| ud2$
i386|--target=i686-linux-gnu -m32| int3$| ud2$
aarch64|$arm64| brk +#(0x)?0$| udf +#(0x)?0$
armhf, Thumb|$armhf -mthumb| udf +#1$| udf +#0$
armhf, Arm|$armhf -marm| udf +#16$| udf +#0$
s390x|--target=s390x-linux-gnu $host_headers|^raise$|^raise$
TABLE

# shellcheck shell=bash
# Sourced by the release scripts and by their check scripts (check-static.sh,
# test-foreign.sh): the Linux targets as each tool names them.
#   target TRIPLE FIELD   arch (Debian's), machine (ELF e_machine), qemu (the static
#                         qemu-user that runs it here, empty for a native one), sysroot
#                         (its libraries for qemu -L), prefix (of its binutils), file
#                         (what file(1) says of a dynamic program of it)
# shellcheck disable=SC2034  # the fields are read by name
target() {
    local arch machine file qemu='' sysroot='' prefix=''
    case $1 in
    x86_64-linux-gnu) arch=amd64 machine=62 file="ELF 64-bit LSB pie executable, x86-64" ;;
    i686-linux-gnu) arch=i386 machine=3 file="ELF 32-bit LSB pie executable, Intel 80386" ;;
    aarch64-linux-gnu) arch=arm64 machine=183 file="ELF 64-bit LSB pie executable, ARM aarch64"
        qemu=qemu-aarch64-static sysroot=/usr/aarch64-linux-gnu prefix=aarch64-linux-gnu- ;;
    armv7-linux-gnueabihf) arch=armhf machine=40 file="ELF 32-bit LSB pie executable, ARM, EABI5"
        qemu=qemu-arm-static sysroot=/usr/arm-linux-gnueabihf prefix=arm-linux-gnueabihf- ;;
    *) echo "unknown target '$1'" >&2; return 2 ;;
    esac
    echo "${!2}"
}
deb_arch() { target "$1" arch; }
# A target whose programs run here under qemu-user only.
foreign() { [ -n "$(target "$1" qemu)" ]; }
# Binutils that read the target's files.
tool() { echo "$(target "$1" prefix)$2"; }  # triple tool

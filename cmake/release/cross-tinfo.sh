#!/usr/bin/env bash
# cross-tinfo.sh <arm64|armhf> <dir>: the target architecture's terminfo library
# (libtinfo.a, libtinfo.so and libtinfo.so.6) and its headers (term.h and what it includes), taken from
# Debian's libncurses-dev and libtinfo6 for that architecture, put flat into <dir>.
# apt works on a private state of its own, so the machine's dpkg architectures and
# package lists stay as they are.
set -euo pipefail

arch=${1:?usage: $0 <arm64|armhf> <dir>}
dir=${2:?usage: $0 <arm64|armhf> <dir>}
case $arch in
arm64) triple=aarch64-linux-gnu ;;
armhf) triple=arm-linux-gnueabihf ;;
*) echo "cross-tinfo.sh: unknown architecture '$arch'" >&2; exit 2 ;;
esac

if [ -f "$dir/libtinfo.a" ] && [ -f "$dir/libtinfo.so.6" ] && [ -f "$dir/term.h" ]; then
    exit 0
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
state=$dir/apt
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/debs"
apt_private() {
    apt-get -q -o APT::Architecture="$arch" -o APT::Architectures::="$arch" \
        -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" \
        -o Dir::State::status=/dev/null -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}
# Only the package indices for the one architecture, into the private lists.
apt_private update >"$state/update.log" 2>&1 || {
    cat "$state/update.log" >&2
    echo "cross-tinfo.sh: apt-get update for $arch failed" >&2
    exit 1
}
(cd "$state/debs" && apt_private download "libncurses-dev:$arch" "libtinfo6:$arch") >&2

rm -rf "$state/root"
for deb in "$state"/debs/*.deb; do
    dpkg-deb -x "$deb" "$state/root"
done
root=$state/root
static=$root/usr/lib/$triple/libtinfo.a
shared=$(find "$root" -name 'libtinfo.so.6.*' -type f | head -n 1)
[ -f "$static" ] && [ -n "$shared" ] && [ -f "$root/usr/include/term.h" ] || {
    echo "cross-tinfo.sh: the $arch packages lack libtinfo or term.h" >&2
    exit 1
}
cp "$static" "$dir/libtinfo.a"
# The shared library itself under the link name: its soname, libtinfo.so.6, is what a
# program linked to it records.
cp "$shared" "$dir/libtinfo.so"
# ...and under the soname, for the loader of a program run under qemu-user.
cp "$shared" "$dir/libtinfo.so.6"
cp "$root"/usr/include/*.h "$dir/"
echo "cross-tinfo.sh: $arch terminfo in $dir"

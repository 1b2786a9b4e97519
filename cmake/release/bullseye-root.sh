#!/usr/bin/env bash
# bullseye-root.sh <amd64|i386>: prints the path of a Debian 11 (glibc 2.31) minbase root
# of that architecture with a UTF-8 locale generated (en_US.UTF-8), made once with
# debootstrap from the package archive this machine uses and kept for the next release:
# ${KRELO_BULLSEYE_CACHE:-/var/cache/krelo}/bullseye-ARCH. Needs root.
set -euo pipefail
arch=${1:?usage: $0 <amd64|i386>}
cache=${KRELO_BULLSEYE_CACHE:-/var/cache/krelo}
root=$cache/bullseye-$arch
say() { echo "bullseye-root.sh: $*" >&2; }
# Written last, so that a debootstrap cut short is made again.
ready=$root/.krelo-ready
if [ -f "$ready" ]; then
    echo "$root"
    exit 0
fi
[ "$(id -u)" = 0 ] || { say "needs root (debootstrap, chroot) to make $root"; exit 1; }
command -v debootstrap >/dev/null || { say "debootstrap is not installed"; exit 1; }
mirror=${KRELO_MIRROR:-}
if [ -z "$mirror" ] && [ -r /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources | head -1)
fi
if [ -z "$mirror" ] && [ -r /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" { print ($2 ~ /^\[/ ? $3 : $2); exit }' /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}
rm -rf "$root" "$root.log"
mkdir -p "$cache"
say "making $root from $mirror (a minute or two)"
debootstrap --variant=minbase --arch="$arch" --include=locales bullseye "$root" "$mirror" \
    >"$root.log" 2>&1 || { tail -20 "$root.log" >&2; say "debootstrap failed (log: $root.log)"; exit 1; }
echo 'en_US.UTF-8 UTF-8' >"$root/etc/locale.gen"
chroot "$root" /usr/sbin/locale-gen >>"$root.log" 2>&1 || { say "locale-gen failed"; exit 1; }
chroot "$root" /usr/bin/ldd --version | head -1 >"$ready"
echo "$root"

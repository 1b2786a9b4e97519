#!/usr/bin/env bash
# The install rules and the Debian package of a built tree, checked from outside: the
# package is the one the release ships (the program, its manual page, the copyright and
# the changelogs, under the project's name and version, and lintian finds nothing in it),
# and `cmake --install` lays out the program and the page alone. Run it on a built tree:
# it configures and compiles nothing of its own.
# Usage: check_deb.sh BUILD_DIR [VERSION]   (VERSION: the package's, with its Debian
# revision; exit 77: a tool it needs is missing; under CI=true that fails instead)
set -euo pipefail
export LC_ALL=C

build=$(cd "${1:?usage: check_deb.sh BUILD_DIR [VERSION]}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
revision=$(sed -n 's/^set(KRELO_DEB_REVISION \([0-9]*\))$/\1/p' "$source_dir/cmake/Packaging.cmake")
version=${2:-$(sed -n 's/^project(krelo VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")-$revision}
homepage=$(bash "$source_dir/cmake/address.sh" homepage)
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}

# shellcheck source=../missing_tool.sh
source "$source_dir/tests/missing_tool.sh"
# shellcheck source=../../cmake/release/deb_contents.sh
source "$source_dir/cmake/release/deb_contents.sh"
# CPack's Debian generator needs file once dpkg-shlibdeps is there.
skip_unless "$cmake:cmake" "$cpack:cmake" dpkg dpkg-deb:dpkg gzip setsid:util-linux file
# lintian judges trees built as the shipped packages are (KRELO_LINTIAN=ON): not the
# package of a KRELO_STATIC tree (the tarballs' build), which embeds libtinfo, nor that of
# a sanitized Debug tree, which has no fortified calls.
lintian_tree=${KRELO_LINTIAN:-ON}
[ "$lintian_tree" = OFF ] || skip_unless lintian

# shellcheck source=../failures.sh
source "$source_dir/tests/failures.sh"
# Whole texts compared; on a difference both are shown.
same() {  # what expected actual
    if [ "$2" != "$3" ]; then
        fail "$1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /' || true
    fi
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
# A cross build's package is of its target (KRELO_DEB_ARCH, from its tree).
arch=${KRELO_DEB_ARCH:-$(dpkg --print-architecture)}
same "package file" "krelo_${version}_${arch}.deb" "$(cd "$work/pkg" && ls -- *.deb)"
deb=$work/pkg/krelo_${version}_${arch}.deb
[ -f "$deb" ] || exit 1

# Every entry with its mode and owner: a stray file, a wrong mode or an uncompressed
# page shows here.
same "package contents" "$(deb_contents)" "$(deb_entries "$deb")"
# Only its note on running as root is left out: it is no tag.
[ "$lintian_tree" = OFF ] || same "lintian --pedantic -I -E" "" \
    "$(lintian --pedantic -I -E "$deb" 2>&1 | grep -vx 'running with root privileges is not recommended!')"

same "control fields" "\
Package: krelo
Version: $version
Section: utils
Priority: optional
Architecture: $arch" \
    "$(dpkg-deb -f "$deb" Package Version Section Priority Architecture)"
# Homepage is the project's address, and absent while none is set.
same "Homepage" "$homepage" "$(dpkg-deb -f "$deb" Homepage)"
for field in Maintainer Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
done
# A static tree's program needs no library, so its package depends on nothing.
if readelf -lW "$build/krelo" | grep -q 'program interpreter'; then
    dpkg-deb -f "$deb" Depends | grep -Eq '(^|, )libc6( |,|$)' ||
        fail "Depends does not name libc6: $(dpkg-deb -f "$deb" Depends)"
else
    [ -z "$(dpkg-deb -f "$deb" Depends)" ] ||
        fail "a static program's package has Depends: $(dpkg-deb -f "$deb" Depends)"
fi

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
bash "$source_dir/cmake/address.sh" fill "$source_dir/doc/krelo.1" "$work/krelo.1"
gzip -dc "$work/root/usr/share/man/man1/krelo.1.gz" | cmp -s - "$work/krelo.1" ||
    fail "packaged manual page is not doc/krelo.1 with the project's address"
doc=$work/root/usr/share/doc/krelo
gzip -dc "$doc/changelog.gz" | cmp -s - "$source_dir/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
same "changelog.Debian's first line" "krelo ($version) unstable; urgency=medium" \
    "$(gzip -dc "$doc/changelog.Debian.gz" | head -1)"
same "copyright's licence" "$(sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /')" \
    "$(sed -n '/^ Permission/,$p' "$doc/copyright")"
if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$work/root/usr/share/man/man1/krelo.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    same "manual page warnings" "" "$warnings"
fi

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }
same "installed files" "\
./bin d
./bin/krelo f 755
./share d
./share/man d
./share/man/man1 d
./share/man/man1/krelo.1.gz f 644" \
    "$(cd "$work/prefix" && find . -mindepth 1 \( -type d -printf '%p d\n' \) -o -printf '%p %y %m\n' | sort)"
cmp -s "$work/prefix/share/man/man1/krelo.1.gz" "$work/root/usr/share/man/man1/krelo.1.gz" ||
    fail "installed and packaged manual pages differ"

# Each copy of the program is the program: an argument that fails its type mark gives
# the fatal report at once. setsid keeps the runs off any terminal of the caller's.
report=$'^\r\nType mismatch in module ZRQKRELO at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$'
for copy in "$build/krelo" "$work/prefix/bin/krelo" "$work/root/usr/bin/krelo"; do
    status=0
    setsid -w "$copy" '3.5%' </dev/null >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out"; echo .)
    out=${out%.}
    [ "$status" -eq 255 ] || fail "$copy ended with status $status, not 255"
    [[ $out =~ $report ]] || fail "$copy wrote $(od -c "$work/out" | head -5)"
    if [ -s "$work/err" ]; then fail "$copy wrote to standard error: $(head -c 200 "$work/err")"; fi
    if [ "$copy" = "$build/krelo" ]; then
        first=$out
    else
        same "report of $copy" "$first" "$out"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "ok: $(basename "$deb") and the install rules"

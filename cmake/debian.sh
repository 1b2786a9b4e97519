#!/usr/bin/env bash
# The Debian package's own files, for CPack (cmake/Packaging.cmake), which `make deb` and
# the release both run.
#   bash cmake/debian.sh docs DIR VERSION-REVISION MAINTAINER [ARCH COMPILER]
#       DIR/copyright (DEP-5), DIR/changelog.Debian.gz (CHANGELOG.md's entry of the
#       version), DIR/changelog.gz (CHANGELOG.md) and DIR/lintian-overrides
#   bash cmake/debian.sh depends BINARY
#       Depends from what BINARY needs, with the lowest versions its symbols allow: for
#       a target whose packages dpkg-shlibdeps cannot see
# KRELO_SOURCE: the tree (this script's own by default). SOURCE_DATE_EPOCH: the changelog's
# date; without it, the date of the version's CHANGELOG.md entry.
set -euo pipefail
export LC_ALL=C TZ=UTC
source_dir=${KRELO_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
die() { echo "debian.sh: $*" >&2; exit 1; }

highest() {  # binary prefix: the highest symbol version of that prefix
    objdump -T "$1" | grep -o "$2[0-9.]*" | sed "s/^$2//" | sort -uV | tail -1
}

depends() {  # binary
    local binary=$1 lib cxx depends
    depends="libc6 (>= $(highest "$binary" GLIBC_))"
    for lib in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }' | sort); do
        case $lib in
        libstdc++.so.6)
            # The GCC release that brought the highest GLIBCXX_3.4.N.
            cxx=$(highest "$binary" GLIBCXX_3.4)
            cxx=${cxx#.}
            cxx=${cxx:-0}
            if [ "$cxx" -ge 30 ]; then cxx=12
            elif [ "$cxx" -ge 29 ]; then cxx=11
            elif [ "$cxx" -ge 28 ]; then cxx=10
            elif [ "$cxx" -ge 26 ]; then cxx=9
            else cxx=5; fi
            depends+=", libstdc++6 (>= $cxx)" ;;
        libgcc_s.so.1) depends+=", libgcc-s1 (>= 3.0)" ;;
        libtinfo.so.6) depends+=", libtinfo6 (>= 6)" ;;
        libc.so.6 | libm.so.6 | ld-linux*) ;;
        *) die "no package known for $lib" ;;
        esac
    done
    echo "$depends"
}

# The upstream entry of this version as a Debian changelog.
changelog() {  # version-revision maintainer
    local version=${1%-*} when=${SOURCE_DATE_EPOCH:-}
    if [ -z "$when" ]; then
        when=$(sed -n "s/^## \[$version\] - \([0-9-]*\)\$/\1/p" "$source_dir/CHANGELOG.md")
        [ -n "$when" ] || die "CHANGELOG.md has no dated entry for $version"
        when=$(date -u -d "$when" +%s)
    fi
    echo "krelo ($1) unstable; urgency=medium"
    echo
    awk -v v="$version" '
        $0 ~ "^## \\[" v "\\]" { on = 1; next }
        on && /^## / { exit }
        on && /^- / { sub(/^- /, ""); if (item) print item; item = "  * " $0; next }
        on && /^  / && item { sub(/^ +/, ""); item = item " " $0; next }
        END { if (item) print item }' "$source_dir/CHANGELOG.md" | fold -s -w 76 | sed 's/ *$//; s/^\([^ ]\)/    \1/'
    echo
    echo " -- $2  $(date -u -R -d "@$when")"
}

copyright() {  # maintainer
    local homepage
    homepage=$(KRELO_SOURCE=$source_dir bash "$source_dir/cmake/address.sh" homepage)
    cat <<END
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: krelo
Upstream-Contact: $1
END
    [ -z "$homepage" ] || echo "Source: $homepage"
    cat <<END

Files: *
Copyright: 2026 The krelo developers
License: Expat

License: Expat
END
    sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /'
}

overrides() {  # arch compiler
    echo "# Built by the project itself: no Debian bug asked for it, none to close"
    echo "krelo: initial-upload-closes-no-bugs [usr/share/doc/krelo/changelog.Debian.gz:1]"
    if [ "$1" = arm64 ] && [[ $2 == *Clang ]]; then
        # clang for arm64, with glibc 2.36's headers, turns every fortifiable call of
        # this program into the plain one: each has a length it can prove safe, or a
        # buffer of unknown size (snprintf into a fixed array; read into a caller's
        # buffer). The build has -D_FORTIFY_SOURCE=2 all the same (the armhf build keeps
        # a checked call); lintian cannot tell that from the symbols.
        echo "# clang folds every fortified call here: all are provably in bounds"
        echo "krelo: hardening-no-fortify-functions [usr/bin/krelo]"
    fi
}

case ${1:-} in
docs)
    [ $# -ge 4 ] || die "usage: debian.sh docs DIR VERSION-REVISION MAINTAINER [ARCH COMPILER]"
    mkdir -p "$2"
    copyright "$4" >"$2/copyright"
    # With a Debian revision the package's changelog is changelog.Debian, and the
    # upstream one, CHANGELOG.md, is changelog.
    changelog "$3" "$4" | gzip -n -9 >"$2/changelog.Debian.gz"
    gzip -n -9 <"$source_dir/CHANGELOG.md" >"$2/changelog.gz"
    overrides "${5:-}" "${6:-}" >"$2/lintian-overrides"
    ;;
depends) depends "${2:?usage: debian.sh depends BINARY}" ;;
*) die "usage: debian.sh docs DIR VERSION-REVISION MAINTAINER [ARCH COMPILER] | depends BINARY" ;;
esac

#!/usr/bin/env bash
# make release: every release file into dist/, each built from the source archive and
# checked before it counts. Linux here: a static archive and a Debian package per
# target, the source archive; then the Windows, DOS and web files (windows.sh, dos.sh,
# web.sh, where present); then SHA256SUMS over all of them.
#   bash cmake/release/release.sh               build, test and check everything
#   bash cmake/release/release.sh --reproduce   build the files again from a clone in
#                                               another folder, tests left out, and
#                                               compare them byte for byte with dist/
# Environment: KRELO_RELEASE_TRIPLES (the Linux targets, default all four),
# KRELO_RELEASE_BUILD (build trees), JOBS, KRELO_MAINTAINER, KRELO_RELEASE_SKIP_TESTS=1.
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$KRELO_SOURCE" || die "no $KRELO_SOURCE"
DIST=$(realpath -m "${DIST:-$KRELO_SOURCE/dist}")
triples=${KRELO_RELEASE_TRIPLES:-x86_64-linux-gnu i686-linux-gnu aarch64-linux-gnu armv7-linux-gnueabihf}
# The packages' version: the project's with its Debian revision (cmake/Packaging.cmake).
deb_revision=$(sed -n 's/^set(KRELO_DEB_REVISION \([0-9]*\))$/\1/p' cmake/Packaging.cmake)
[ -n "$deb_revision" ] || die "no KRELO_DEB_REVISION in cmake/Packaging.cmake"
skip_tests=${KRELO_RELEASE_SKIP_TESTS:-}
V=$KRELO_VERSION
DV=$V-$deb_revision
R=$KRELO_RELEASE_BUILD
source_tar=$DIST/krelo-$V.tar.gz
src=$R/src/krelo-$V

# shellcheck source=deb_contents.sh
source "$KRELO_SOURCE/cmake/release/deb_contents.sh"

# ---- What every target shares --------------------------------------------------------
# The configure options of one target: toolchain, the target's terminfo, and flags that
# keep build paths out of the binary. The flags go through CXXFLAGS and LDFLAGS, which
# CMake adds to the toolchain file's own.
configure() {  # triple build-dir cxxflags ldflags options...
    local triple=$1 dir=$2 cxxflags=$3 ldflags=$4
    shift 4
    local options=(-S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRELO_RELEASE=ON
        -DKRELO_WERROR=ON)
    if [ "$triple" != x86_64-linux-gnu ]; then
        local toolchain=$src/cmake/toolchain-$triple.cmake
        [ -f "$toolchain" ] || die "no toolchain file cmake/toolchain-$triple.cmake"
        options+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    fi
    rm -rf "$dir"
    CXXFLAGS="$cxxflags" LDFLAGS="$ldflags" cmake "${options[@]}" "$@" >"$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log"; die "configure $dir"; }
}

prefix_map="-ffile-prefix-map=$src=/usr/src/krelo-$V -ffile-prefix-map=$R=/usr/src"

needed() { objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }' | sort | tr '\n' ' '; }

# ---- Building -------------------------------------------------------------------------

# The source archive, and a copy of it unpacked: every build below starts from that, without
# git, so that no build path of this checkout reaches a binary.
make_source_archive() {
    rm -rf "$DIST" "$R/src"
    mkdir -p "$DIST" "$R/src"
    # 644 and 755, as the other archives: git's own tar.umask (0002) leaves them group-writable.
    git -c tar.umask=0022 archive --format=tar --prefix="krelo-$V/" HEAD | gzip -n -9 >"$source_tar"
    tar -xzf "$source_tar" -C "$R/src"
}

# A folder with the program, its page and texts, packed the same way on every machine.
pack_tar() {  # folder archive
    local folder=$1 archive=$2
    find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --format=gnu -C "$(dirname "$folder")" -cf - "$(basename "$folder")" | gzip -n -9 >"$archive"
}

# The README of a Linux archive: doc/README.linux.md for this version and target, with
# the project's address.
archive_readme() {  # triple
    sed "s/@KRELO_VERSION@/$V/g; s/@KRELO_TRIPLE@/$1/g" "$src/doc/README.linux.md" | fill_address
}

# The static archive of a target: the tree's program stripped, its page and texts.
make_tarball() {  # triple
    local triple=$1 dir=$R/tar-$1
    step "$triple: static archive"
    configure "$triple" "$dir" "$prefix_map" "" -DKRELO_STATIC=ON \
        $([ -n "$skip_tests" ] && echo -DKRELO_TESTS=OFF)
    cmake --build "$dir" -j "$JOBS" >"$dir.build.log" 2>&1 || { tail -40 "$dir.build.log"; die "build $dir"; }
    local name=krelo-$V-$triple
    local folder=$R/pack/$name
    rm -rf "$folder"
    mkdir -p "$folder"
    # Exactly the binary run_tests tests, stripped.
    "$(tool "$triple" strip)" --strip-all --remove-section=.comment -o "$folder/krelo" "$dir/krelo"
    # The manual page as the build filled it in; the archive's own README.
    cp "$dir/doc/krelo.1" "$src/LICENSE" "$src/CHANGELOG.md" "$folder/"
    archive_readme "$triple" >"$folder/README.md"
    chmod 755 "$folder" "$folder/krelo"
    chmod 644 "$folder"/{krelo.1,README.md,LICENSE,CHANGELOG.md}
    pack_tar "$folder" "$DIST/$name.tar.gz"
}

# CPack's package of the target's tree, as `make deb` makes it (cmake/Packaging.cmake):
# its files, Depends, hardening and description are the build's.
make_deb() {  # triple
    local triple=$1 arch dir=$R/deb-$1
    arch=$(deb_arch "$triple")
    step "$triple: krelo_${DV}_$arch.deb"
    # No build-tree RPATH: removing it at install leaves its room, whose size is that of
    # the build folder's path.
    configure "$triple" "$dir" "$prefix_map" "" -DKRELO_TESTS=OFF -DCMAKE_SKIP_RPATH=ON \
        ${KRELO_MAINTAINER:+"-DKRELO_MAINTAINER=$KRELO_MAINTAINER"}
    cmake --build "$dir" -j "$JOBS" >"$dir.build.log" 2>&1 || { tail -40 "$dir.build.log"; die "build $dir"; }
    rm -rf "$dir/package"
    cpack --config "$dir/CPackConfig.cmake" -B "$dir/package" >"$dir.cpack.log" 2>&1 ||
        { tail -40 "$dir.cpack.log"; die "cpack $dir"; }
    cp "$dir/package/krelo_${DV}_$arch.deb" "$DIST/" || die "cpack made no krelo_${DV}_$arch.deb"
}

# ---- Checks ---------------------------------------------------------------------------

# The tree a release is made of: one commit, its version named in the changelog and page.
check_tree() {
    git rev-parse --git-dir >/dev/null 2>&1 || die "not a git checkout: the source archive comes from git"
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        # KRELO_RELEASE_DIRTY=1 for trying this script out: the files are still the commit's.
        [ -n "${KRELO_RELEASE_DIRTY:-}" ] ||
            die "uncommitted changes: a release is made of one commit (git stash or commit first)"
        echo "release: uncommitted changes left out: the files are of commit $(git rev-parse --short HEAD)"
    fi
    grep -q "^## \[$V\] - " CHANGELOG.md || die "CHANGELOG.md has no entry for $V"
    grep -q "\"krelo $V\"" doc/krelo.1 || die "doc/krelo.1 does not name version $V"
}

check_source_archive() {
    local writable
    writable=$(tar -tvzf "$source_tar" | awk '$1 ~ /^.....w|^........w/ { print $1, $NF }' | head -5)
    [ -z "$writable" ] || die "krelo-$V.tar.gz has entries others may write:
$writable"
    [ ! -e "$src/.git" ] || die "the source archive holds .git"
    ok "krelo-$V.tar.gz: no entry others may write, no .git"
}

# The source archive builds with make alone, without git (the trees were made with cmake
# from it; this is the command a user types).
check_source_builds() {
    step "source archive: make in an unpacked copy"
    rm -rf "$R/from-source"
    mkdir -p "$R/from-source"
    tar -xzf "$source_tar" -C "$R/from-source"
    make -C "$R/from-source/krelo-$V" build JOBS="$JOBS" CMAKE_FLAGS=-DKRELO_TESTS=OFF \
        >"$R/from-source.log" 2>&1 || { tail -30 "$R/from-source.log"; die "make in krelo-$V failed"; }
    [ -x "$R/from-source/krelo-$V/build/krelo" ] || die "make in krelo-$V built no krelo"
    ok "krelo-$V.tar.gz: make builds krelo without git"
}

# Tests of the tree: natively the whole suite but the DOS and Windows programs and the
# web page (their own files are tested from their zips) and the set-up check that builds
# a tree of its own; under the emulator what can run there.
run_tests() {  # triple build-dir
    local triple=$1 dir=$2
    [ -n "$skip_tests" ] && return 0
    local selection=(-E '^(build\.|web\.|e2e\.(dos|windows)_|packaging\.without_gtest$)')
    if foreign "$triple"; then
        selection=(-E "^packaging\\.without_gtest$" -LE native-only)
    fi
    local started=$SECONDS
    if ! ctest --test-dir "$dir" --no-tests=error -j "$JOBS" "${selection[@]}" \
        >"$dir.tests.log" 2>&1; then
        grep -E 'tests passed|Failed|Not Run|\*\*\*' "$dir.tests.log" | tail -40
        die "$triple: tests failed (log: $dir.tests.log)"
    fi
    ok "$triple: $(grep -o '[0-9]*% tests passed.*' "$dir.tests.log") in $((SECONDS - started)) s"
}

# The checks a binary of the target must pass where it can run here: the fatal report,
# a redirected run, and the terminfo database found (monochrome for vt100, colour for
# xterm-256color) through a pseudo-terminal of script(1).
run_checks() {  # triple binary what
    local triple=$1 binary=$2 what=$3 status=0 out
    foreign "$triple" && return 0
    out=$(setsid -w "$binary" '3.5%' </dev/null 2>&1) || status=$?
    [ "$status" -eq 255 ] || die "$what: the fatal report ended with $status, not 255"
    [[ $out =~ Type\ mismatch\ in\ module\ ZRQKRELO ]] || die "$what: no fatal report: $out"
    local t
    for t in vt100 xterm-256color; do
        TERM=$t timeout 30 script -qec "$binary ' 1'" /dev/null </dev/null >"$R/term-$t.out" 2>&1 ||
            die "$what: the run with TERM=$t failed"
    done
    grep -aq $'\e\[0;37;40m' "$R/term-vt100.out" && ! grep -aq $'\e\[0;37;44m' "$R/term-vt100.out" ||
        die "$what: TERM=vt100 was not shown in monochrome (no terminfo database found?)"
    grep -aq $'\e\[0;37;44m' "$R/term-xterm-256color.out" ||
        die "$what: TERM=xterm-256color was not shown in colour"
    ok "$what: fatal report 255, vt100 monochrome, xterm-256color colour"
}

# The texts of an unpacked archive are true of it: every relative link of a Markdown text
# names a file of the archive, nothing is left of a template, and each text that names the
# place for bug reports names the project's address once it is set.
check_texts() {  # what folder text...
    local what=$1 folder=$2 text target
    shift 2
    for text in "$@"; do
        [ -f "$folder/$text" ] || die "$what: no $text"
        ! grep -n '@KRELO_[A-Z_]*@' "$folder/$text" || die "$what: $text holds a template's name"
        if [[ $text == *.md ]]; then
            while IFS= read -r target; do
                [ -e "$folder/$target" ] || die "$what: $text links to $target, which the archive lacks"
            done < <(grep -oE '\]\([^)#:]+\)' "$folder/$text" | sed 's/^](//; s/)$//' | sort -u)
        fi
        if [ -n "$homepage" ]; then
            grep -qF "$homepage" "$folder/$text" || die "$what: $text does not name $homepage"
        fi
        [ -n "$homepage$contact" ] || grep -q 'where you got krelo' "$folder/$text" ||
            die "$what: $text does not say where bugs go"
    done
    ok "$what: $* true of the archive (links, address)"
}

check_tarball() {  # triple tested-binary
    local triple=$1 tested=$2 name=krelo-$V-$1
    local x=$R/check/$name
    rm -rf "$R/check"
    mkdir -p "$R/check"
    tar -xzf "$DIST/$name.tar.gz" -C "$R/check"
    local listing
    listing=$(tar -tvzf "$DIST/$name.tar.gz" | awk '{ print $1, $2, $6 }')
    [ "$listing" = "drwxr-xr-x 0/0 $name/
-rw-r--r-- 0/0 $name/CHANGELOG.md
-rw-r--r-- 0/0 $name/LICENSE
-rw-r--r-- 0/0 $name/README.md
-rwxr-xr-x 0/0 $name/krelo
-rw-r--r-- 0/0 $name/krelo.1" ] || die "$name.tar.gz holds:
$listing"
    "$(tool "$triple" strip)" --strip-all --remove-section=.comment -o "$R/check/tested" "$tested"
    cmp -s "$R/check/tested" "$x/krelo" || die "$name: the archived binary is not the tested one"
    # Fully static: a static PIE where the C library has one (armhf's has none).
    local kind
    kind=$(target "$triple" file)
    [ "$triple" != armv7-linux-gnueabihf ] || kind=${kind/pie executable/executable}
    file -b "$x/krelo" | grep -q "$kind" || die "$name: $(file -b "$x/krelo")"
    file -b "$x/krelo" | grep -Eq 'static-pie linked|statically linked' || die "$name: $(file -b "$x/krelo")"
    [ -z "$(needed "$x/krelo")" ] || die "$name: needs $(needed "$x/krelo")"
    ! readelf -lW "$x/krelo" | grep -q 'program interpreter' || die "$name: has a program interpreter"
    ok "$name.tar.gz: tested binary, fully static, no interpreter, no NEEDED ($(file -b "$x/krelo" |
        grep -o 'for GNU/Linux [0-9.]*'))"
    check_texts "$name.tar.gz" "$x" README.md krelo.1
    run_checks "$triple" "$x/krelo" "$name.tar.gz"
    [ -z "$skip_tests" ] || return 0
    if foreign "$triple"; then
        bash "$src/cmake/release/test-foreign.sh" "$triple" "$x/krelo" || die "$name: test-foreign.sh failed"
        ok "$name.tar.gz: test-foreign.sh"
    fi
    bash "$src/cmake/release/check-static.sh" "$triple" "$x/krelo" || die "$name: check-static.sh failed"
    ok "$name.tar.gz: check-static.sh (an empty root$(foreign "$triple" || echo ', Debian 11'))"
}

check_deb() {  # triple deb
    local triple=$1 deb=$2 arch name
    arch=$(deb_arch "$triple")
    name=$(basename "$deb")
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || die "$name: wrong Architecture"
    [ "$(dpkg-deb -f "$deb" Version)" = "$DV" ] || die "$name: Version $(dpkg-deb -f "$deb" Version), not $DV"
    [ "$name" = "krelo_${DV}_$arch.deb" ] || die "$name: not named krelo_${DV}_$arch.deb"
    [ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] ||
        die "$name: Homepage '$(dpkg-deb -f "$deb" Homepage)', not the project's '$homepage'"
    local contents expected
    contents=$(deb_entries "$deb")
    expected=$(deb_contents)
    [ "$contents" = "$expected" ] || die "$name holds:
$contents"
    local x=$R/check-deb
    rm -rf "$x"
    dpkg-deb -x "$deb" "$x"
    needed "$x/usr/bin/krelo" | grep 'libtinfo.so.6' >/dev/null || die "$name: libtinfo is not linked dynamically"
    file -b "$x/usr/bin/krelo" | grep -q "$(target "$triple" file)" || die "$name: $(file -b "$x/usr/bin/krelo")"
    run_checks "$triple" "$x/usr/bin/krelo" "$name (unpacked)"
    if foreign "$triple" && [ -z "$skip_tests" ]; then
        local sysroot qemu status=0
        sysroot=$(target "$triple" sysroot)
        qemu=$(target "$triple" qemu)
        LD_LIBRARY_PATH=${KRELO_CROSS_TINFO:-$R/tinfo-$arch} "$qemu" -L "$sysroot" \
            "$x/usr/bin/krelo" '3.5%' </dev/null >/dev/null 2>&1 || status=$?
        [ "$status" -eq 255 ] || die "$name: under $qemu the fatal report ended with $status"
        ok "$name (unpacked): fatal report 255 under $qemu"
    fi
    need lintian lintian
    local tags
    # Only its note on running as root is left out: it is no tag.
    tags=$(lintian --pedantic -I -E "$deb" 2>&1 | grep -vx 'running with root privileges is not recommended!') || true
    [ -z "$tags" ] || die "lintian on $name:
$tags"
    ok "$name: Architecture $arch, Depends: $(dpkg-deb -f "$deb" Depends); lintian --pedantic -I -E: no tag"
    # Installed and removed for real where that is allowed: the package of this machine.
    if [ "$arch" = "$(dpkg --print-architecture)" ] && [ "$(id -u)" -eq 0 ] && [ -n "${CI:-}" ]; then
        if dpkg-query -W krelo >/dev/null 2>&1; then
            die "krelo is installed on this machine already: not replacing it"
        fi
        dpkg -i "$deb" >/dev/null || die "dpkg -i $name"
        local status=0
        setsid -w /usr/bin/krelo '3.5%' </dev/null >/dev/null 2>&1 || status=$?
        man -w krelo >/dev/null 2>&1 || [ ! -x /usr/bin/man ] || die "$name: man krelo finds no page"
        dpkg -r krelo >/dev/null || die "dpkg -r krelo"
        [ "$status" -eq 255 ] || die "$name: installed krelo gave $status for the fatal report"
        [ ! -e /usr/bin/krelo ] || die "$name: /usr/bin/krelo left after dpkg -r"
        ok "$name: installed with dpkg, run, removed"
    fi
}

# Two releases from two folders: the files built again from a clone, tests left out, and
# compared byte for byte with dist/.
check_reproduce() {
    [ -f "$DIST/SHA256SUMS" ] || die "no $DIST/SHA256SUMS: run make release first"
    local other started differ=0 f name
    other=$(mktemp -d /tmp/krelo-reproduce.XXXXXX)
    step "a second release in $other, without tests"
    git clone -q --no-hardlinks "$KRELO_SOURCE" "$other/krelo"
    [ "$(git -C "$other/krelo" rev-parse HEAD)" = "$(git rev-parse HEAD)" ] || die "clone differs"
    started=$SECONDS
    env -u KRELO_SOURCE -u DIST -u KRELO_RELEASE_BUILD KRELO_RELEASE_SKIP_TESTS=1 \
        JOBS="$JOBS" bash "$other/krelo/cmake/release/release.sh" >"$other/release.log" 2>&1 ||
        { tail -30 "$other/release.log"; die "the second release failed (log: $other/release.log)"; }
    echo "second release: $((SECONDS - started)) s"
    for f in "$DIST"/*; do
        name=$(basename "$f")
        if cmp -s "$f" "$other/krelo/dist/$name"; then
            echo "same: $name"
        else
            echo "DIFFERENT: $name"
            differ=$((differ + 1))
        fi
    done
    (cd "$other/krelo/dist" && ls) | while read -r name; do
        [ -e "$DIST/$name" ] || echo "DIFFERENT: $name only in the second release"
    done
    [ "$differ" -eq 0 ] || die "$differ file(s) differ between $DIST and $other/krelo/dist"
    rm -rf "$other"
    ok "both releases are byte for byte the same"
}

# ---- The run ----------------------------------------------------------------------------
if [ "${1:-}" = --reproduce ]; then
    check_reproduce
    finish
    exit 0
fi

step "krelo $V, commit time $SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" +%F))"
check_tree
make_source_archive
check_source_archive

started=$SECONDS
for triple in $triples; do
    arch=$(deb_arch "$triple")
    if foreign "$triple"; then
        export KRELO_CROSS_TINFO=$R/tinfo-$arch
        bash "$src/cmake/release/cross-tinfo.sh" "$arch" "$KRELO_CROSS_TINFO" >/dev/null ||
            die "no libtinfo for $arch"
    fi
    make_tarball "$triple"
    run_tests "$triple" "$R/tar-$triple"
    check_tarball "$triple" "$R/tar-$triple/krelo"
    make_deb "$triple"
    check_deb "$triple" "$DIST/krelo_${DV}_$arch.deb"
    unset KRELO_CROSS_TINFO
done
echo "Linux files: $((SECONDS - started)) s"
[ -n "$skip_tests" ] || check_source_builds

# Windows, DOS and the web page: each script builds its files and checks them.
for part in windows dos web; do
    script=$KRELO_SOURCE/cmake/release/$part.sh
    if [ -f "$script" ]; then
        step "$part"
        bash "$script" "$DIST" || die "$part.sh failed"
    fi
done

step "SHA256SUMS"
(cd "$DIST" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort |
    xargs sha256sum >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
ok "SHA256SUMS over $(($(wc -l <"$DIST/SHA256SUMS"))) files"

step "dist/"
(cd "$DIST" && ls -l --time-style=+ | awk 'NR > 1 { printf "%10d  %s\n", $5, $NF }')
finish

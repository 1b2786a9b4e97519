#!/usr/bin/env bash
# Keeps the README honest where that is cheap: its first code block is the two set-up
# lines people copy, the release files it names are the ones a release makes, the
# version is CMake's, and its links lead to files. Then the same checks must reject a
# few broken copies, so that a check that passes everything cannot pass here.
# Usage: check_readme.sh SOURCE_DIR
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "${1:?usage: check_readme.sh SOURCE_DIR}" && pwd)
version=$(sed -n 's/^project(krelo VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no project VERSION in CMakeLists.txt"; exit 1; }
revision=$(sed -n 's/^set(KRELO_DEB_REVISION \([0-9]*\))$/\1/p' "$source_dir/cmake/Packaging.cmake")
[ -n "$revision" ] || { echo "FAIL: no KRELO_DEB_REVISION in cmake/Packaging.cmake"; exit 1; }
homepage=$(bash "$source_dir/cmake/address.sh" homepage)

# What `make release` writes into dist/, besides SHA256SUMS; the packages carry the
# Debian revision.
release_files() {
    local v=$1 d=$1-$revision
    printf '%s\n' \
        "krelo-$v-x86_64-linux-gnu.tar.gz" "krelo-$v-aarch64-linux-gnu.tar.gz" \
        "krelo-$v-armv7-linux-gnueabihf.tar.gz" "krelo-$v-i686-linux-gnu.tar.gz" \
        "krelo_${d}_amd64.deb" "krelo_${d}_arm64.deb" "krelo_${d}_armhf.deb" "krelo_${d}_i386.deb" \
        "krelo-$v-x86_64-windows.zip" "krelo-$v-i686-windows.zip" "krelo-$v-dos.zip" \
        "krelo-$v-web.zip" \
        "krelo-$v.tar.gz"
}

# Prints what is wrong with the README at $1 (links resolved against $2); silent when
# nothing is.
readme_faults() {
    local readme=$1 base=$2
    # The first fenced block, its opening fence and its lines.
    local fence block
    fence=$(grep -m1 '^```' "$readme" || true)
    block=$(awk '/^```/ { if (inside) exit; inside = 1; next } inside' "$readme")
    [ "$fence" = '```sh' ] || echo "the first code block is not an sh block: '$fence'"
    local lines
    lines=$(printf '%s\n' "$block" | grep -c '' || true)
    [ "$lines" = 2 ] || echo "the first code block has $lines lines, not 2"
    local run test
    run=$(printf '%s\n' "$block" | sed -n 1p)
    test=$(printf '%s\n' "$block" | sed -n 2p)
    local line end
    for line in "$run" "$test"; do
        case $line in
            "apt-get update && apt-get install -y "*" && make "*) ;;
            *) echo "not 'apt-get update && apt-get install -y ... && make ...': $line" ;;
        esac
    done
    for end in "make run:$run" "make test:$test"; do
        case ${end#*:} in
            *" && ${end%%:*}") ;;
            *) echo "a set-up line does not end in '${end%%:*}': ${end#*:}" ;;
        esac
    done
    # What running needs, the tests need too.
    local packages_of
    packages_of() { printf '%s\n' "$1" | sed 's/.*apt-get install //; s/ && .*//' | tr ' ' '\n' |
        grep -v '^-' | grep -v '^$' | sort -u; }
    local missing
    missing=$(comm -23 <(packages_of "$run") <(packages_of "$test") | tr '\n' ' ')
    [ -z "$missing" ] || echo "the test line lacks packages the run line installs: $missing"

    # Release files: every name of that shape is one a release makes, and every one is named.
    local named expected
    named=$(grep -oE 'krelo[-_][0-9][0-9.]*[0-9][-_.A-Za-z0-9]*\.(tar\.gz|deb|zip)' "$readme" | sort -u)
    expected=$(release_files "$version" | sort -u)
    local stray absent
    stray=$(comm -23 <(printf '%s\n' "$named") <(printf '%s\n' "$expected") | grep -v '^$' | tr '\n' ' ' || true)
    absent=$(comm -13 <(printf '%s\n' "$named") <(printf '%s\n' "$expected") | tr '\n' ' ')
    [ -z "$stray" ] || echo "names files a release does not make: $stray"
    [ -z "$absent" ] || echo "leaves out release files: $absent"
    grep -q "SHA256SUMS" "$readme" || echo "says nothing of SHA256SUMS"

    grep -q "This is krelo $version[;. ]" "$readme" || echo "does not say 'This is krelo $version'"

    # Where bugs go: the project's address once CMakeLists.txt sets it, and until then the
    # place the reader got krelo from, never a place that is not named.
    if [ -n "$homepage" ]; then
        grep -qF "$homepage" "$readme" || echo "does not name the project's address $homepage"
    else
        grep -q 'where you got krelo' "$readme" || echo "does not say bugs go where you got krelo"
    fi

    # Relative links and images lead to files of the tree.
    local target
    while IFS= read -r target; do
        [ -e "$base/$target" ] || echo "links to a missing file: $target"
    done < <(grep -oE '\]\([^)#:]+\)' "$readme" | sed 's/^](//; s/)$//' | sort -u)
}

status=0
faults=$(readme_faults "$source_dir/README.md" "$source_dir")
if [ -n "$faults" ]; then
    echo "FAIL: README.md"
    sed 's/^/  /' <<<"$faults"
    status=1
fi

# Broken copies the checks must reject: each sed script makes one fault.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
broken=(
    '0,/ && make test$/s//\n&/'                             # the block split over three lines
    '0,/ && make run$/s// \&\& make build/'                 # run line ending in something else
    '0,/apt-get update && apt-get install -y /s//sudo apt-get update \&\& apt-get install -y /'
    '0,/libncurses-dev libgtest-dev/s//libgtest-dev/'       # test line without the terminal library
    "0,/krelo-$version-dos.zip/s//krelo-$version-freedos.zip/"  # a file no release makes
    "s/krelo_${version}-${revision}_i386.deb//g"            # a release file left out
    "s/krelo_${version}-${revision}_/krelo_${version}_/g"   # packages without their revision
    's/where you got krelo/on the project page/'            # bugs sent to no named place
    "s/This is krelo $version/This is krelo 9.9.9/"         # a version that is not CMake's
    's|(doc/HACKING.md)|(doc/HACK.md)|'                     # a link to nothing
)
for script in "${broken[@]}"; do
    copy=$work/README.md
    sed "$script" "$source_dir/README.md" >"$copy"
    if cmp -s "$copy" "$source_dir/README.md"; then
        echo "FAIL: the mutation '$script' changed nothing: the README's text moved on"
        status=1
    elif [ -z "$(readme_faults "$copy" "$source_dir")" ]; then
        echo "FAIL: a README broken by '$script' passed every check"
        status=1
    fi
done

[ "$status" -ne 0 ] || echo "README.md: set-up block, release files, version and links as they should be"
exit "$status"

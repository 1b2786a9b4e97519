#!/usr/bin/env bash
# The DOS release file: krelo-V-dos.zip, a FreeDOS package.
#   APPINFO/KRELO.LSM        the package description
#   BIN/KRELO.COM            the program
#   DOC/KRELO/README.TXT     for DOS users
#   DOC/KRELO/LICENSE.TXT
#   SOURCE/KRELO/SOURCES.ZIP the sources of the DOS build, with their own names and folders
# The sources go in a zip of their own, as FreeDOS packages carry them: the package itself
# keeps to 8.3 names, which a DOS disk needs, while the sources keep the long names and
# the tree that their build needs.
# Then the checks, on the files taken from the zip: the layout, 8.3 names, ASCII with CR LF,
# the LSM's fields, KRELO.COM rebuilt from SOURCES.ZIP in another folder to the same bytes,
# and the DOSBox scripts run on BIN/KRELO.COM. Exits non-zero when any check fails.
#   bash cmake/release/dos.sh DIST
dist=${1:?usage: dos.sh DIST}
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source_root=$KRELO_SOURCE
version=$KRELO_VERSION
work=$KRELO_RELEASE_BUILD/dos
name=krelo-$version-dos
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
zip_file=$dist/$name.zip
package=$work/package
entered_date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)

# ---- Building ---------------------------------------------------------------------------

# A fresh build each time: the sources are listed from what it read.
build_com() {
    rm -rf "$work/com" "$work/package" "$work/check" "$work/rebuild" "$work/tmp"
    mkdir -p "$work/package" "$work/check" "$work/rebuild" "$work/tmp"
    make -s -f "$source_root/src/console/dos/dos.mk" OUT="$work/com" WERROR=1 "$work/com/KRELO.COM"
}

# Every file name in a zip, in order; fixed times and modes, no extra fields.
zip_folder() {  # zip-file folder
    local file=$1 folder=$2
    find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    find "$folder" -type f -exec chmod 644 {} +
    rm -f "$file"
    (cd "$folder" && find . -type f | sed 's|^\./||' | sort | zip -q -X -D "$file" -@)
}

# The sources are what the build read: a file per object, and every header that the
# dependency files name.
make_sources() {  # folder
    local sources=$1
    rm -rf "$sources"
    mkdir -p "$sources"
    {
        (cd "$work/com/obj" && find . -name '*.o' | sed 's|^\./||; s|\.o$||')
        find "$work/com/obj" -name '*.d' -exec cat {} + |
            tr -s ' \\' '\n' | sed 's/:$//' | grep -v '\.o$' | sed -n "s|^$source_root/||p"
        echo src/console/dos/dos.mk
        echo src/console/dos/com.ld
    } | sort -u | while IFS= read -r path; do
        [ -f "$source_root/$path" ] || continue
        mkdir -p "$sources/$(dirname "$path")"
        cp "$source_root/$path" "$sources/$path"
    done
    cp "$source_root/LICENSE" "$sources/LICENSE"
}

readme_text() {
    # The memory it needs: the segment up to the top of its stack, from the linked image.
    local stack_top memory_kib com_size
    stack_top=$(nm "$work/com/KRELO.elf" | awk '$3 == "stackTop" { print $1 }')
    memory_kib=$(((0x$stack_top + 1023) / 1024))
    com_size=$(stat -c %s "$work/com/KRELO.COM")
    crlf <<EOF
krelo $version for DOS
$(printf '%*s' $((${#version} + 14)) '' | tr ' ' '=')

krelo gives a rough figure for the effective speed of a PC in its present
set-up. For each of a chosen number of seconds it counts how many times one
fixed unit of work fits into one whole clock second (read the time of day,
make its hh:mm:ss text, compare the seconds digits with the previous ones,
add one), prints each count in a full-screen report, light grey on blue, and
ends with the average. Note the average together with the set-up it was taken
in, and compare runs with and without drivers, a network or a window system
loaded.

Installing it
-------------

This zip is a FreeDOS package. FreeDOS's package tools take a package by its
name of up to eight characters: copy the zip to the machine as KRELO.ZIP and
install it with

    FDINST INSTALL KRELO.ZIP     (FreeDOS 1.3; FDNPKG INSTALL KRELO.ZIP on 1.2)

which puts KRELO.COM in FreeDOS's BIN folder; FDINST REMOVE KRELO takes it
out again. On any other DOS, copy BIN\\KRELO.COM anywhere and run it.

Running it
----------

    KRELO [seconds]

From the command prompt, or from a batch file (where a % must be doubled).
The one argument is the number of seconds to measure: a number above 0 and
below 1000, rounded to a whole number. Without it, or with one outside that
range, krelo measures 30 seconds. Only every other clock second is measured,
so a run of 30 seconds takes about a minute.

Any key halts the run after the current second; so do Ctrl-C and Ctrl-Break,
which end nothing by themselves: for the run DOS's break checking is off and
its Ctrl-C handler does nothing. Both are put back at the end, and the report
stays on the screen.

    KRELO 5 > REPORT.TXT     the report as text in a file, lines ending CR LF
    KRELO 5 < KEY.TXT        input from a file: a byte in it is a key, which
                             halts the run; at the file's end the run ends

What it needs
-------------

- A 386 or later. On an 8086 or a 286 it says "Needs a 386 or later" and
  ends at once. No math coprocessor is needed.
- DOS 2.0 or later, and about $memory_kib KiB of free memory: KRELO.COM is
  $com_size bytes, and with its data and stack it takes $((0x$stack_top)) bytes of its
  segment. With less it says "Not enough memory" and ends at once.
- An MDA or Hercules, CGA, EGA or VGA display. krelo takes the text mode it
  finds (40 or 80 columns; 25, 43 or 50 rows); from a graphics mode it
  switches to text for the run and back at the end.

Exit status
-----------

ERRORLEVEL 0 when the run ends normally, is halted by a key, or reaches the
end of a redirected input. ERRORLEVEL 255 after the fatal error report (a few
malformed arguments give it, such as KRELO 0.5) and when it cannot run at all
(no 386, not enough memory):

    KRELO 5
    IF ERRORLEVEL 255 ECHO krelo failed

Files
-----

    BIN\\KRELO.COM              the program: copy it anywhere and run it
    DOC\\KRELO\\README.TXT       this text
    DOC\\KRELO\\LICENSE.TXT      the licence (MIT)
    SOURCE\\KRELO\\SOURCES.ZIP   the sources of KRELO.COM; on Linux with g++
                               and its 16-bit mode (g++-multilib):
                               make -f src/console/dos/dos.mk OUT=out out/KRELO.COM

Reporting a bug
---------------

Report it where you got krelo.
Say which zip you have, the DOS and its version (VER), the display and the
machine (or DOSBox and its configuration), the command you ran, what you
expected and what happened, and give the report itself (KRELO 5 > REPORT.TXT).

krelo is free software under the MIT licence, copyright (c) 2026 The krelo
developers.
EOF
}

lsm_text() {
    crlf <<EOF
Begin3
Title:          krelo
Version:        $version
Entered-date:   $entered_date
Description:    A rough figure for the effective speed of the PC in its present
                set-up: unit-of-work counts per clock second and their average.
Keywords:       benchmark, speed, clock, performance, measure
Author:         The krelo developers
Maintained-by:  The krelo developers
Primary-site:   ${homepage:-where you got krelo}
Platforms:      DOS 2.0 or later on a 386 or later (FreeDOS, MS-DOS, DOSBox)
Copying-policy: MIT
End
EOF
}

make_zip() {
    mkdir -p "$package/APPINFO" "$package/BIN" "$package/DOC/KRELO" "$package/SOURCE/KRELO"
    cp "$work/com/KRELO.COM" "$package/BIN/KRELO.COM"
    make_sources "$work/sources"
    zip_folder "$package/SOURCE/KRELO/SOURCES.ZIP" "$work/sources"
    # The licence: the repository's own.
    crlf <"$source_root/LICENSE" >"$package/DOC/KRELO/LICENSE.TXT"
    readme_text | fill_address >"$package/DOC/KRELO/README.TXT"
    lsm_text >"$package/APPINFO/KRELO.LSM"
    zip_folder "$work/$name.zip" "$package"
    mv "$work/$name.zip" "$zip_file"
}

# ---- Checks, on the files taken from the zip ---------------------------------------------

check_zip() {
    local check=$work/check path text field
    unzip -q -o "$zip_file" -d "$check"
    local listing
    listing=$(unzip -Z1 "$zip_file")
    expect "the zip holds APPINFO/KRELO.LSM BIN/KRELO.COM DOC/KRELO/{LICENSE,README}.TXT SOURCE/KRELO/SOURCES.ZIP (it holds $(tr '\n' ' ' <<<"$listing"))" \
        [ "$listing" = 'APPINFO/KRELO.LSM
BIN/KRELO.COM
DOC/KRELO/LICENSE.TXT
DOC/KRELO/README.TXT
SOURCE/KRELO/SOURCES.ZIP' ]
    # 8.3: up to eight characters, a dot and up to three, in capitals, for every part of a path.
    local long
    long=$(tr '/' '\n' <<<"$listing" | grep -vE '^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$' || true)
    expect "every name in the zip is an 8.3 name${long:+ (not: $long)}" [ -z "$long" ]

    for text in APPINFO/KRELO.LSM DOC/KRELO/README.TXT DOC/KRELO/LICENSE.TXT; do
        expect "$text is printable ASCII with CR LF line ends" crlf_text "$check/$text"
    done
    expect "LICENSE.TXT has the copyright line" \
        grep -q '^Copyright (c) 2026 The krelo developers'$'\r''$' "$check/DOC/KRELO/LICENSE.TXT"

    local lsm missing=""
    lsm=$(tr -d '\r' <"$check/APPINFO/KRELO.LSM")
    expect "KRELO.LSM begins with Begin3 and ends with End" \
        [ "$(head -n 1 <<<"$lsm") $(tail -n 1 <<<"$lsm")" = "Begin3 End" ]
    for field in Title Version Entered-date Description Keywords Author Maintained-by Primary-site \
        Platforms Copying-policy; do
        [ "$(grep -c "^$field: *[^ ]" <<<"$lsm")" = 1 ] || missing+=" $field"
    done
    expect "KRELO.LSM has each field once with a value${missing:+ (not:$missing)}" [ -z "$missing" ]
    expect "KRELO.LSM: Version $version" grep -qx "Version: *$version" <<<"$lsm"
    expect "KRELO.LSM: Entered-date $entered_date" grep -qx "Entered-date: *$entered_date" <<<"$lsm"
    expect "KRELO.LSM: Primary-site ${homepage:-where you got krelo}" \
        grep -qx "Primary-site: *${homepage:-where you got krelo}" <<<"$lsm"
    expect "README.TXT says where bugs go" names_address "$check/DOC/KRELO/README.TXT"
    expect "README.TXT says how FreeDOS installs it" \
        grep -q 'FDINST INSTALL KRELO.ZIP' "$check/DOC/KRELO/README.TXT"

    # The sources are complete: another folder builds the same KRELO.COM from them alone.
    local rebuild=$work/rebuild strays
    unzip -q -o "$check/SOURCE/KRELO/SOURCES.ZIP" -d "$rebuild/src"
    strays=$(unzip -Z1 "$check/SOURCE/KRELO/SOURCES.ZIP" | grep -vE '^(src/.*\.(cpp|h|S|ld|mk)|LICENSE)$' || true)
    expect "SOURCES.ZIP holds sources only${strays:+ (not: $(tr '\n' ' ' <<<"$strays"))}" [ -z "$strays" ]
    # The command README.TXT gives.
    if (cd "$rebuild/src" && make -s -f src/console/dos/dos.mk OUT=out WERROR=1 out/KRELO.COM) \
        >"$rebuild/make.log" 2>&1; then
        expect "KRELO.COM built from SOURCES.ZIP is BIN/KRELO.COM" \
            cmp -s "$rebuild/src/out/KRELO.COM" "$check/BIN/KRELO.COM"
    else
        cat "$rebuild/make.log"
        fail "KRELO.COM does not build from SOURCES.ZIP"
    fi
}

# The DOSBox scripts on BIN/KRELO.COM from the zip; their model is the host build's core.
run_dosbox_scripts() {
    local host=$work/host script
    if ! { cmake -S "$source_root" -B "$host" -DKRELO_WERROR=ON &&
        cmake --build "$host" -j "$JOBS" --target krelo krelo_expected_screen krelo_dos; } \
        >"$work/host.log" 2>&1; then
        cat "$work/host.log"
        fail "the host build for the model"
        return
    fi
    for script in "$source_root"/tests/e2e/dos_test.sh "$source_root"/tests/e2e/dos_*_test.sh; do
        start_script "$work/$(basename "$script" .sh).log" "$(basename "$script" .sh) on BIN/KRELO.COM" \
            env TMPDIR="$work/tmp" KRELO_COM="$work/check/BIN/KRELO.COM" KRELO_ELF="$work/com/KRELO.elf" \
            bash "$script" "$host/krelo"
    done
    wait_scripts
}

# ---- The run ----------------------------------------------------------------------------

step "KRELO.COM ($work)"
build_com
make_zip
check_zip
# A release made again only to compare its bytes (KRELO_RELEASE_SKIP_TESTS=1) leaves them out.
if [ -n "${KRELO_RELEASE_SKIP_TESTS:-}" ]; then
    echo "note: the DOSBox scripts left out (KRELO_RELEASE_SKIP_TESTS)"
else
    run_dosbox_scripts
fi
echo "$zip_file: $(stat -c %s "$zip_file") bytes"
finish

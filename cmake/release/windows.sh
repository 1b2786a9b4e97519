#!/usr/bin/env bash
# The Windows release files in DIST: krelo-V-x86_64-windows.zip and krelo-V-i686-windows.zip,
# each with one folder of the zip's own name holding krelo.exe (stripped, with its version
# resource and manifest), README.txt and LICENSE.txt (ASCII, CR LF). Every check runs on what the zip holds: the image's headers,
# resources and imports, the texts, the layout, and the Wine scripts on the x86_64
# krelo.exe (on the i686 one too where Wine runs 32-bit programs). Two runs of one commit
# give the same bytes. Exits non-zero on any failed check.
#   bash cmake/release/windows.sh DIST
[ $# -eq 1 ] || { echo "usage: windows.sh DIST" >&2; exit 2; }
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
mkdir -p "$1"
dist=$(cd "$1" && pwd)
source=$KRELO_SOURCE
version=$KRELO_VERSION
top=$KRELO_RELEASE_BUILD/windows
jobs=$JOBS
has() { grep -q -- "$1" <<<"$2"; }  # pattern text
not_has() { ! grep -qi -- "$1" <<<"$2"; }

# ---- The texts --------------------------------------------------------------------------

# The licence is the repository's.
licence_text() {
    [ -f "$source/LICENSE" ] || die "no $source/LICENSE"
    cat "$source/LICENSE"
}

readme_text() {  # bits
    cat <<EOF
$(readme_heading "krelo $version for Windows ($1-bit)")

It needs Windows 7 or later (Windows 7, 8, 8.1, 10, 11, Server 2008 R2 and
later): it calls functions that Windows 7 brought, such as
TryAcquireSRWLockExclusive. No installation: krelo.exe is the whole program.
$(if [ "$1" = 64 ]; then
    echo "This is the build for 64-bit Windows; krelo-$version-i686-windows.zip holds"
    echo "the one for 32-bit Windows."
else
    echo "This is the build for 32-bit Windows, which runs on 64-bit Windows too;"
    echo "krelo-$version-x86_64-windows.zip holds the one for 64-bit Windows."
fi)

Running it
----------

From a Command Prompt (cmd) or PowerShell, in the folder of krelo.exe:

    krelo           a run of 30 seconds
    krelo 10        a run of 10 seconds (1 to 999)

In PowerShell, type .\\krelo if the folder is not on your PATH.
Any key during the run halts it early; the report then says so.

Double-clicking krelo.exe in Explorer (or starting it from a shortcut) runs
it for 30 seconds in a window of its own. That window would close the moment
the run ends, so krelo then waits with "Hit any key to return to system":
press a key once you have read the average. Started from cmd, PowerShell,
Windows Terminal or a batch file, or with its output redirected, it never
waits.

The report in a file
--------------------

    krelo 10 > report.txt

writes the report to report.txt as the console shows it, with its rule lines
drawn in code page 437, the console's old character set, and CR LF line ends.
Notepad reads the file in another character set, so the rule lines show as
other characters (a row of capital A with two dots with most Western
settings). To convert the file to UTF-8 with a byte-order mark, which every
Notepad reads, in PowerShell:

    \$cp437 = [System.Text.Encoding]::GetEncoding(437)
    [System.IO.File]::WriteAllText("\$PWD\\report-utf8.txt",
        [System.IO.File]::ReadAllText("\$PWD\\report.txt", \$cp437),
        [System.Text.Encoding]::UTF8)

(From PowerShell 6.2 on, Get-Content -Encoding 437 report.txt reads it as
well.) On Linux: iconv -f CP437 -t UTF-8 report.txt

Exit status
-----------

0 after a run, halted or not; 255 after an error report (such as "Type
mismatch" for the argument 3.5%).

Reporting a bug
---------------

Report it where you got krelo.
Say which zip you have, the Windows version (winver), the console program
and its size, the command you ran, what you expected and what happened, and
give the report itself (krelo 5 > report.txt).

Licence
-------

MIT; see LICENSE.txt. Copyright (c) 2026 The krelo developers.
EOF
}

# ---- Building ---------------------------------------------------------------------------

# krelo.exe for one target; the unstripped image stays in its tree, for its symbols.
build_exe() {  # arch
    local tree=$top/$1
    rm -rf "$tree"
    cmake -S "$source" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-$1.cmake" \
        -DKRELO_TESTS=OFF -DKRELO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$source=. -ffile-prefix-map=$tree=." \
        "-DCMAKE_RC_FLAGS=--preprocessor-arg=-ffile-prefix-map=$source=." >/dev/null
    cmake --build "$tree" -j "$jobs" --target krelo >/dev/null
}

# strip writes the time of day into the PE header, or SOURCE_DATE_EPOCH when it is set:
# 0, as the linker left it (--no-insert-timestamp).
strip_exe() {  # arch image stripped
    SOURCE_DATE_EPOCH=0 "$1-w64-mingw32-strip" -o "$3" "$2"
}

# One folder of the zip's own name, so that unpacking puts nothing loose where it lands.
make_zip() {  # arch bits
    local arch=$1 name=krelo-$version-$1-windows
    local stage=$top/stage-$1 zip=$dist/$name.zip
    rm -rf "$stage"
    mkdir -p "$stage/$name"
    strip_exe "$arch" "$top/$arch/krelo.exe" "$stage/$name/krelo.exe"
    readme_text "$2" | fill_address | crlf >"$stage/$name/README.txt"
    licence_text | crlf >"$stage/$name/LICENSE.txt"
    chmod 755 "$stage/$name" "$stage/$name/krelo.exe"
    chmod 644 "$stage/$name/README.txt" "$stage/$name/LICENSE.txt"
    touch -d "@$SOURCE_DATE_EPOCH" "$stage/$name" "$stage/$name"/*
    rm -f "$zip"
    (cd "$stage" && zip -X -q "$zip" "$name/" "$name/krelo.exe" "$name/README.txt" "$name/LICENSE.txt")
}

# ---- Checks of what a zip holds ---------------------------------------------------------

check_zip() {  # arch
    local arch=$1 name=krelo-$version-$1-windows
    local zip=$dist/$name.zip out=$top/check-$1
    local tool=$arch-w64-mingw32 exe=$top/check-$1/$name/krelo.exe
    rm -rf "$out"
    mkdir -p "$out"
    local names
    names=$(unzip -Z1 "$zip" | tr '\n' ' ')
    expect "$arch zip holds the folder $name/ with krelo.exe README.txt LICENSE.txt, in order (it holds: $names)" \
        [ "$names" = "$name/ $name/krelo.exe $name/README.txt $name/LICENSE.txt " ]
    unzip -q "$zip" -d "$out"
    expect "$arch zip unpacks to the one folder $name" [ "$(ls -A "$out")" = "$name" ]

    # The image: the right machine, no symbols or debugging sections, no link time, the
    # same code as the build's own image, system DLLs alone.
    local header machine=pei-i386
    [ "$arch" = i686 ] || machine=pei-x86-64
    header=$("$tool-objdump" -p "$exe")
    expect "$arch image is $machine" has "file format $machine\$" "$("$tool-objdump" -f "$exe")"
    if grep -q '\.debug' <<<"$("$tool-objdump" -h "$exe")" ||
        ! grep -q 'no symbols' <<<"$("$tool-nm" "$exe" 2>&1)"; then
        fail "$arch krelo.exe is not stripped"
    else
        ok "$arch krelo.exe stripped"
    fi
    expect "$arch no time in the PE header" has '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970' "$header"
    strip_exe "$arch" "$top/$arch/krelo.exe" "$out/restripped.exe"
    expect "$arch krelo.exe is the build's image, stripped" cmp -s "$exe" "$out/restripped.exe"
    local dlls
    dlls=$(awk '/DLL Name:/ { print $3 }' <<<"$header" | sort | tr '\n' ' ')
    expect "$arch imports from KERNEL32.dll and msvcrt.dll alone ($dlls)" \
        [ "$dlls" = "KERNEL32.dll msvcrt.dll " ]
    # Windows 7 at least (its SRW try-locks), and nothing that came later.
    local calls newer
    calls=$(awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t *[0-9]+ +[A-Za-z_]/ { print dll, $3 }' \
        <<<"$header")
    # Without it README.txt's lowest Windows is to be found anew.
    expect "$arch imports TryAcquireSRWLockExclusive (Windows 7)" \
        has '^KERNEL32.dll TryAcquireSRWLockExclusive$' "$calls"
    newer=$(grep -E ' (GetSystemTimePreciseAsFileTime|WaitOnAddress|WakeByAddress(Single|All)|SetThreadDescription|GetThreadDescription|GetCurrentThreadStackLimits|CreateFile2|InitializeSynchronizationBarrier|EnterSynchronizationBarrier|GetProcessMitigationPolicy|SetProcessMitigationPolicy|CreateRemoteThreadEx|GetCurrentProcessorNumberEx)$' \
        <<<"$calls" | tr '\n' ' ' || true)
    expect "$arch imports nothing newer than Windows 7 ($(wc -l <<<"$calls") calls) $newer" \
        [ -z "$newer" ]
    expect "$arch console program" has 'Subsystem[[:space:]]*00000003' "$header"

    # The version resource and the manifest, as windres reads them back.
    local rc
    rc=$("$tool-windres" -i "$exe" -O rc 2>/dev/null || true)
    local versions="${version//./, }, 0" want missing=""
    for want in "FILEVERSION $versions" "PRODUCTVERSION $versions" \
        "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" \
        '"ProductName", "krelo"' '"FileDescription", "krelo' \
        '"LegalCopyright", "Copyright (c) 2026 The krelo developers"' \
        'RT_MANIFEST' 'level=""asInvoker""' \
        '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
        '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
        grep -qF -- "$want" <<<"$rc" || missing+=" $want"
    done
    expect "$arch version resource and manifest${missing:+, lacking$missing}" [ -z "$missing" ]
    expect "$arch manifest sets no activeCodePage" not_has 'activeCodePage' "$rc"

    # The texts: printable ASCII (what every Notepad reads alike) with CR LF throughout,
    # the licence's copyright line, the place for bug reports.
    local text
    for text in README.txt LICENSE.txt; do
        expect "$arch $text is printable ASCII with CR LF line ends" crlf_text "$out/$name/$text"
    done
    expect "$arch LICENSE.txt is the MIT text with its copyright line" \
        has $'^Copyright (c) 2026 The krelo developers\r$' "$(grep -a '^MIT License' -A 2 "$out/$name/LICENSE.txt")"
    expect "$arch README.txt says where bugs go (${homepage:-${contact:-where you got krelo}})" \
        names_address "$out/$name/README.txt"
}

# The Wine scripts on the exe from the zip, side by side; the host tree gives the model.
run_wine_scripts() {  # arch
    local arch=$1 script logs=$top/wine-$1
    rm -rf "$logs"
    mkdir -p "$logs"
    for script in windows_test windows_streams_test windows_explorer_test; do
        start_script "$logs/$script.log" "$arch $script under Wine" \
            env KRELO_EXE="$top/check-$arch/krelo-$version-$arch-windows/krelo.exe" \
            KRELO_EXE_SYMBOLS="$top/$arch/krelo.exe" \
            bash "$source/tests/e2e/$script.sh" "$top/host/krelo"
    done
    wait_scripts
}

# Wine runs 32-bit programs only with its 32-bit half (Debian's wine32, i386).
wine_runs_32_bit() {
    [ -x /usr/lib/wine/wine ] || [ -d /usr/lib/i386-linux-gnu/wine ] ||
        [ -n "$(ls /usr/lib/x86_64-linux-gnu/wine/i386-windows/kernel32.dll 2>/dev/null)" ]
}

# ---- The run ----------------------------------------------------------------------------

step "host build for the models ($top/host)"
cmake -S "$source" -B "$top/host" -DKRELO_TESTS=ON >/dev/null
cmake --build "$top/host" -j "$jobs" --target krelo krelo_expected_screen >/dev/null
for target in x86_64:64 i686:32; do
    arch=${target%%:*}
    step "krelo.exe for $arch"
    build_exe "$arch"
    make_zip "$arch" "${target#*:}"
    check_zip "$arch"
done
# A release made again only to compare its bytes (KRELO_RELEASE_SKIP_TESTS=1) leaves them out.
if [ -n "${KRELO_RELEASE_SKIP_TESTS:-}" ]; then
    echo "note: the Wine scripts left out (KRELO_RELEASE_SKIP_TESTS)"
else
    step "the x86_64 krelo.exe from its zip under Wine"
    run_wine_scripts x86_64
    if wine_runs_32_bit; then
        step "the i686 krelo.exe from its zip under Wine"
        run_wine_scripts i686
    else
        echo "note: Wine here runs no 32-bit program (no wine32): the i686 krelo.exe was checked" \
            "by its headers, imports and resources only"
    fi
fi
ls -l "$dist"/krelo-"$version"-*-windows.zip
finish

#!/usr/bin/env bash
# The web release file in DIST: krelo-V-web.zip, one folder krelo-V-web/ with krelo.html
# (the page with the program inlined), README.txt and LICENSE.txt (ASCII, CR LF). The
# checks run on what the zip holds: the layout, the texts, the page the build's own, no
# address of anything outside the page, and the page from the zip in headless Chromium.
# Two runs of one commit give the same bytes. Exits non-zero on any failed check.
#   bash cmake/release/web.sh DIST
[ $# -eq 1 ] || { echo "usage: web.sh DIST" >&2; exit 2; }
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
mkdir -p "$1"
dist=$(cd "$1" && pwd)
source=$KRELO_SOURCE
version=$KRELO_VERSION
top=$KRELO_RELEASE_BUILD/web
toolchain=${KRELO_EMSCRIPTEN_TOOLCHAIN:-/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake}
[ -f "$toolchain" ] || die "no $toolchain (apt-get install emscripten)"
# emcc's tools are node scripts that need Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
name=krelo-$version-web
zip=$dist/$name.zip

# No address of another file or site: the page loads nothing.
self_contained() { ! grep -Eqi '(https?:|src="[^d"]|href="[^d#"])' "$1"; }
no_build_path() { ! grep -qF -e "$source" -e "$top" "$1"; }

readme_text() {
    cat <<EOF
$(readme_heading "krelo $version in a web browser")

krelo.html is the whole program: the same program as on Linux, Windows and
DOS, built as WebAssembly, inside one page. Nothing needs to be installed.

Running it
----------

Open krelo.html in a web browser (double-click it, or drag it into a
browser window), or put it on any web host as it is: it needs no server of
its own and no special settings.

The address's query is the argument, as on a command line:

    krelo.html          a run of 30 seconds
    krelo.html?10       a run of 10 seconds (1 to 999)

or type the argument into the field "krelo [ 1 - 999 ]" at the top and press
Enter; the address then holds it, to bookmark or to share.

Any key during the run halts it early (a tap on the screen too, on a touch
screen); the report then says so. When krelo has ended, the page says so
under the screen, with its exit status: 0 after a run, halted or not; 255
after an error report (such as "Type mismatch" for the argument 3.5%).
"Copy" puts the report on the clipboard as text, so that you can keep the
average together with the environment it was measured in.

Nothing is sent anywhere: the page loads nothing and sends nothing, opened
from disk or from a host alike.

The run goes on in a tab that is hidden or in the background, but what a
browser does to the speed of a hidden page is the browser's: keep the tab in
front while it measures.

Reporting a bug
---------------

Report it where you got krelo.
Say which browser and system you used, the address you opened (with its
query), what you expected and what happened, and give the report itself
(the Copy button).

Licence
-------

MIT; see LICENSE.txt. Copyright (c) 2026 The krelo developers.
EOF
}

# ---- Building ---------------------------------------------------------------------------

build_page() {
    rm -rf "$top"
    mkdir -p "$top"
    cmake -S "$source" -B "$top/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKRELO_TESTS=OFF \
        -DKRELO_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$source=. -ffile-prefix-map=$top=." \
        >"$top/configure.log" 2>&1 || { cat "$top/configure.log"; die "configure $top/build"; }
    cmake --build "$top/build" -j "$JOBS" --target krelo_page >"$top/build.log" 2>&1 ||
        { tail -40 "$top/build.log"; die "build $top/build"; }
}

make_zip() {
    local stage=$top/stage/$name
    mkdir -p "$stage"
    cp "$top/build/krelo.html" "$stage/krelo.html"
    readme_text | fill_address | crlf >"$stage/README.txt"
    crlf <"$source/LICENSE" >"$stage/LICENSE.txt"
    find "$top/stage" -type f -exec chmod 644 {} +
    find "$top/stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    rm -f "$zip"
    (cd "$top/stage" && zip -X -D -q "$zip" "$name/krelo.html" "$name/README.txt" "$name/LICENSE.txt")
}

# ---- Checks of what the zip holds -------------------------------------------------------

check_zip() {
    local out=$top/check names text
    mkdir -p "$out"
    names=$(unzip -Z1 "$zip" | tr '\n' ' ')
    expect "the zip holds $name/ with krelo.html README.txt LICENSE.txt (it holds: $names)" \
        [ "$names" = "$name/krelo.html $name/README.txt $name/LICENSE.txt " ]
    unzip -q "$zip" -d "$out"
    page=$out/$name/krelo.html
    expect "krelo.html is the build's page" cmp -s "$page" "$top/build/krelo.html"
    for text in README.txt LICENSE.txt; do
        expect "$text is printable ASCII with CR LF line ends" crlf_text "$out/$name/$text"
    done
    expect "LICENSE.txt is the MIT text with its copyright line" \
        grep -q $'^Copyright (c) 2026 The krelo developers\r$' "$out/$name/LICENSE.txt"
    expect "README.txt says where bugs go (${homepage:-${contact:-where you got krelo}})" \
        names_address "$out/$name/README.txt"
    expect "krelo.html names no address outside itself" self_contained "$page"
    expect "krelo.html holds no build path" no_build_path "$page"
    echo "krelo.html: $(wc -c <"$page") bytes, $(gzip -9c "$page" | wc -c) gzipped"
}

# The page from the zip in a browser: a run and the fatal report.
run_page() {
    if ! command -v chromium >/dev/null; then
        fail "chromium is not installed: the page was not run (apt-get install chromium)"
        return
    fi
    expect "krelo.html from the zip in headless Chromium: a run (0), the fatal report (255)" \
        node "$source/cmake/release/web_check.mjs" "$page"
}

# ---- The run ----------------------------------------------------------------------------

step "krelo.html ($top/build)"
build_page
make_zip
check_zip
if [ -n "${KRELO_RELEASE_SKIP_TESTS:-}" ]; then
    echo "note: the browser check left out (KRELO_RELEASE_SKIP_TESTS)"
else
    run_page
fi
ls -l "$zip"
finish

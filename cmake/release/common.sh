# shellcheck shell=bash
# Sourced by the release scripts (release.sh, windows.sh, dos.sh, web.sh): what they
# share. The tree, its version and commit time, the folders, the project's address, the
# Linux targets (targets.sh), and one way to report: ok and fail count checks, die ends at once.
# Each script builds its files in make_* functions and checks them in check_* ones.
set -euo pipefail
export LC_ALL=C TZ=UTC
umask 022

script_name=$(basename "$0")
die() { echo "$script_name: $*" >&2; exit 1; }
step() { printf '\n== %s\n' "$*"; }
checks=0 failures=0
ok() { checks=$((checks + 1)); echo "ok   $*"; }
fail() { failures=$((failures + 1)); echo "FAIL $*"; }
expect() {  # what command...
    if "${@:2}"; then ok "$1"; else fail "$1"; fi
}
# The end of a script: non-zero when a check failed.
finish() {
    [ "$failures" -eq 0 ] || die "$failures of $((checks + failures)) checks failed"
    echo "$script_name: every check passed ($checks) in $SECONDS s"
}
# Test scripts side by side: start_script runs one in the background, wait_scripts
# counts each as a check and shows the log of one that failed.
started_scripts=()
start_script() {  # log what command...
    local log=$1 what=$2
    "${@:3}" >"$log" 2>&1 &
    started_scripts+=("$!|$log|$what")
}
wait_scripts() {
    local entry pid log what
    for entry in "${started_scripts[@]}"; do
        IFS='|' read -r pid log what <<<"$entry"
        if wait "$pid"; then
            ok "$what ($(grep -c '^ok' "$log") checks)"
        else
            grep -v '^ok' "$log" | tail -60
            fail "$what (log: $log)"
        fi
    done
    started_scripts=()
}
need() {  # command package
    command -v "$1" >/dev/null || die "$1 is not installed (apt-get install $2)"
}

KRELO_SOURCE=${KRELO_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
KRELO_VERSION=${KRELO_VERSION:-$(sed -n 's/^project(krelo VERSION \([0-9.]*\).*/\1/p' \
    "$KRELO_SOURCE/CMakeLists.txt")}
[ -n "$KRELO_VERSION" ] || die "no project(krelo VERSION ...) in $KRELO_SOURCE/CMakeLists.txt"
# Every date in the files is the commit's; without git, the version's CHANGELOG.md entry's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$KRELO_SOURCE" log -1 --format=%ct 2>/dev/null ||
        date -u -d "$(sed -n "s/^## \[$KRELO_VERSION\] - \([0-9-]*\)\$/\1/p" "$KRELO_SOURCE/CHANGELOG.md")" +%s)
fi
# Absolute, as every script takes them.
KRELO_RELEASE_BUILD=$(realpath -m "${KRELO_RELEASE_BUILD:-$KRELO_SOURCE/build-release}")
JOBS=${JOBS:-$(nproc)}
export KRELO_SOURCE KRELO_VERSION SOURCE_DATE_EPOCH KRELO_RELEASE_BUILD JOBS
# Where bugs go (CMakeLists.txt), empty until set for publishing.
homepage=$(bash "$KRELO_SOURCE/cmake/address.sh" homepage)
contact=$(bash "$KRELO_SOURCE/cmake/address.sh" contact)
fill_address() { bash "$KRELO_SOURCE/cmake/address.sh" fill "$@"; }

# shellcheck source=targets.sh
source "$KRELO_SOURCE/cmake/release/targets.sh"

# Texts for DOS, Windows and the web: LF lines made CR LF; checked as printable ASCII, every line
# ending in CR LF, no CR inside a line, not empty.
crlf() { sed 's/$/\r/'; }
# A Windows or web zip's README.txt opens alike: its title, underlined, and what krelo
# is. The text follows on the next line.
readme_heading() {  # title
    cat <<EOF
$1
${1//?/=}

krelo gives a rough figure for a machine's effective speed. For each of a
number of seconds (30 unless you say otherwise) it counts how many times one
fixed piece of work fits into one second of the clock, shows the counts in a
coloured full-screen report, and ends with their average. Higher is faster.
Compare runs on one machine, with and without a program running beside it.
EOF
}
crlf_text() {  # file
    [ -s "$1" ] && ! grep -q $'[^\r]$\\|^$' "$1" && ! grep -q $'[^ -~\r]' "$1" &&
        ! grep -q $'\r.' "$1" && [ "$(tail -c 2 "$1" | od -An -tx1 | xargs)" = "0d 0a" ]
}
# The text names the project's address once it is set, "where you got krelo" until then.
names_address() {  # file
    if [ -n "$homepage$contact" ]; then
        grep -qF -- "${homepage:-$contact}" "$1"
    else
        grep -q 'where you got krelo' "$1"
    fi
}

#!/usr/bin/env bash
# check-static.sh <triple> <path/to/krelo>: the program of a Linux tarball needs nothing
# of the machine. No program interpreter and no NEEDED entry; in an empty root holding
# only the program and one terminal description (chroot; for the ARM targets the
# static qemu-user too, which runs the program there) the redirected fatal report and a 2-second screen in
# tmux equal the model's; the terminal description is found in each of its six places;
# and for x86_64 and i686, in a Debian 11 root (glibc 2.31; bullseye-root.sh makes it
# once and keeps it), the screen equals the model's with the box rule in a UTF-8 locale
# and dashes with LANG=C. Runs on the real clock: no preload reaches a static program.
# Needs root (chroot), or user namespaces for the empty root (unshare -r).
set -euo pipefail

usage="usage: $0 <x86_64-linux-gnu|i686-linux-gnu|aarch64-linux-gnu|armv7-linux-gnueabihf> <path/to/krelo>"
triple=${1:?$usage}
binary=$(realpath "${2:?$usage}")
KRELO_SOURCE=${KRELO_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
# shellcheck source=targets.sh
source "$KRELO_SOURCE/cmake/release/targets.sh"
machine=$(target "$triple" machine) || { echo "$usage" >&2; exit 2; }
qemu=$(target "$triple" qemu)
# Debian 11 for the targets debootstrap makes here.
bullseye=''
foreign "$triple" || bullseye=$(target "$triple" arch)
tools=${KRELO_RELEASE_BUILD:-$KRELO_SOURCE/build-release}/check-static
say() { echo "check-static.sh $triple: $*"; }

[ "$(od -An -t u2 -j 18 -N 2 "$binary" | tr -d ' ')" = "$machine" ] ||
    { say "FAIL: $binary is not a $triple program: $(file -b "$binary")"; exit 1; }
for tool in readelf tic infocmp script tmux python3; do
    command -v "$tool" >/dev/null || { say "FAIL: $tool is not installed"; exit 1; }
done
[ -z "$qemu" ] || command -v "$qemu" >/dev/null || { say "FAIL: $qemu is not installed"; exit 1; }
in_root=(chroot)
[ "$(id -u)" = 0 ] || in_root=(unshare -r chroot)

# The model, for this machine.
mkdir -p "$tools"
[ -f "$tools/host/CMakeCache.txt" ] ||
    cmake -S "$KRELO_SOURCE" -B "$tools/host" -DKRELO_TESTS=ON >"$tools/host.log" 2>&1 ||
    { cat "$tools/host.log" >&2; say "FAIL: configuring the model"; exit 1; }
cmake --build "$tools/host" --target krelo_expected_screen -j "${JOBS:-4}" >>"$tools/host.log" 2>&1 ||
    { tail -30 "$tools/host.log" >&2; say "FAIL: building the model"; exit 1; }

source "$KRELO_SOURCE/tests/e2e/lib.sh"
EXPECTED_SCREEN=$tools/host/tests/krelo_expected_screen
open_idle_input

# Nothing asked of a loader: the same check as a static tree's packaging.static.
empty=$WORK/empty
mkdir -p "$empty"
cp "$binary" "$empty/krelo"
KRELO_EMULATOR=$qemu bash "$KRELO_SOURCE/tests/packaging/static_program.sh" \
    "$empty/krelo" >"$WORK/static.log" 2>&1 || { cat "$WORK/static.log" >&2; fail "not static"; }
pass "$(head -1 "$WORK/static.log" | sed 's/^ok: //'); $(file -b "$binary" | grep -o 'for GNU/Linux [0-9.]*')"

# in_root ROOT PATH [LOCALE]: RUN_KRELO and KRELO run the program at PATH inside ROOT,
# with LANG and LC_ALL LOCALE (C by default). A foreign program runs there under the
# static qemu-user, copied into the root as /emulator/krelo (so the process is named
# krelo): qemu's own -L looks in the machine's folders for what the root lacks, and
# not every call of the program goes through it.
in_root() {
    local root=$1 path=$2 locale=(env LANG="${3:-C}" LC_ALL="${3:-C}")
    RUN_KRELO=("${locale[@]}" "${in_root[@]}" "$root" "$path")
    if [ -n "$qemu" ]; then
        mkdir -p "$root/emulator"
        cp "$(command -v "$qemu")" "$root/emulator/krelo"
        RUN_KRELO=("${locale[@]}" "${in_root[@]}" "$root" /emulator/krelo "$path")
    fi
    # shellcheck disable=SC2034  # lib.sh's start_krelo runs RUN_KRELO when it ends in KRELO
    KRELO=$path
}

# expect_stream FILE MODEL-OPTIONS...: FILE equals the model's stream for its counts, the
# fatal report's code location aside.
counts_of() {
    tr -d '\r' <"$1" | tr -d '\n' | { grep -oE '#[ %]*[0-9]+ =  %?-?[0-9,]+' || true; } |
        sed 's/.*=  %\{0,1\}//; s/,//g'
}
expect_stream() {
    local file=$1
    shift
    mapfile -t counts < <(counts_of "$file")
    "$EXPECTED_SCREEN" --stream "$@" "${counts[@]}" >"$WORK/want" 2>/dev/null
    sed -E 's/address [0-9A-F]{4}:[0-9A-F]{4}/address 0001:2345/' "$file" >"$WORK/got"
    cmp -s "$WORK/want" "$WORK/got" || {
        diff <(od -c "$WORK/want") <(od -c "$WORK/got") | head -20 >&2
        fail "$file differs from the model's stream ($*)"
    }
}

# runs WHERE: the fatal report redirected, then a 2-second run in an 80 x 25 pane, both
# equal to the model; with ASCII_RULE=1 the rule in dashes.
runs() {
    local where=$1 got=0
    timeout 60 setsid -w "${RUN_KRELO[@]}" 3.5% <&3 >"$WORK/out" 2>&1 || got=$?
    [ "$got" = 255 ] || fail "$where: krelo 3.5%: status $got, want 255: $(head -c 300 "$WORK/out")"
    expect_stream "$WORK/out" --tail 3.5% --input-open
    start_krelo 80 25 2
    wait_for_end 60
    [ "$(status)" = 0 ] || fail "$where: 2-second run in tmux: status $(status)"
    expect_screen 80 25 --tail 2
    expect_terminal_restored_as_model 25
    pass "$where: fatal report 255 and a 2-second screen equal the model's, terminal restored"
}

# The empty root: the program and the description of the panes' terminal (TERM=xterm).
# No locale there: the rule is in dashes whatever LANG says.
mkdir -p "$empty/usr/share/terminfo/x"
cp "$(infocmp -D | while read -r d; do [ -f "$d/x/xterm" ] && echo "$d/x/xterm" && break; done)" \
    "$empty/usr/share/terminfo/x/xterm"
in_root "$empty" /krelo
ASCII_RULE=1 runs "empty root"

# The six places of a terminal description, each holding the only copy of a monochrome
# one under a name no machine has: found, the report is drawn without colour.
mono=$WORK/krelo-mono.src
infocmp -x vt100 | sed '0,/^vt100|/s//krelo-mono|/' >"$mono"
places=("TERMINFO=/ti /ti" "HOME=/home/u /home/u/.terminfo" "TERMINFO_DIRS=/none:/dirs /dirs"
    "- /etc/terminfo" "- /lib/terminfo" "- /usr/share/terminfo")
place_case() {  # "SETTING DIR"
    local setting=${1% *} dir=${1#* } root=$WORK/place
    mkdir -p "$root"
    cp "$binary" "$root/krelo"
    mkdir -p "$root$dir"
    tic -x -o "$root$dir" "$mono" 2>/dev/null
    in_root "$root" /krelo
    local run words=(env TERM=krelo-mono)
    [ "$setting" = - ] || words+=("$setting") setting=" ($setting)"
    run=$(printf '%q ' "${words[@]}" "${RUN_KRELO[@]}" ' 1')
    timeout 30 script -qec "$run" /dev/null </dev/null >"$WORK/term.out" 2>&1 ||
        fail "description in $dir: the run failed: $(head -c 300 "$WORK/term.out")"
    grep -aq $'\e\[0;37;40m' "$WORK/term.out" && ! grep -aq $'\e\[0;37;44m' "$WORK/term.out" ||
        fail "description in $dir${setting#-}: not found (the report is in colour)"
    pass "description in $dir${setting#-}: found, monochrome"
}
run_cases 6 place_case "${places[@]}"

# Debian 11, glibc 2.31, for the targets debootstrap makes here.
if [ -n "$bullseye" ]; then
    [ "$(id -u)" = 0 ] || fail "the Debian 11 root needs root (debootstrap, chroot)"
    root=$(bash "$KRELO_SOURCE/cmake/release/bullseye-root.sh" "$bullseye") || fail "no Debian 11 root"
    glibc=$(grep -o '[0-9.]*$' "$root/.krelo-ready")
    check=/krelo-check-$$
    mkdir "$root$check"
    trap 'rm -rf "$root$check"; cleanup' EXIT
    cp "$binary" "$root$check/krelo"
    in_root "$root" "$check/krelo" en_US.UTF-8
    runs "Debian 11 (glibc $glibc), LANG=en_US.UTF-8"
    in_root "$root" "$check/krelo" C
    ASCII_RULE=1 runs "Debian 11, LANG=C"
fi
say "all checks passed for $binary"

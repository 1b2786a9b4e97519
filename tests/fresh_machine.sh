#!/usr/bin/env bash
# A fresh machine, proved: a clean Debian 12 made with `debootstrap --variant=minbase`
# (git added) from the package archive this machine uses; the repository cloned into it
# at COMMIT; the two set-up commands of the README's first sh code block run as written
# (the first, which starts krelo, in a terminal of this script's own, a tmux pane; the
# second with no terminal); with --ci, `bash .ci/run` in a fresh clone with CI=true and
# no standard input. Each step is timed. Every mount is undone at exit, failure or not.
#
# Usage, as root, with network access to the package archive (some GB of disk):
#   bash tests/fresh_machine.sh [--ci | --ci-only] [--readme FILE] [--dir DIR] [--keep] [COMMIT]
#     COMMIT        the commit to clone (default HEAD)
#     --ci          also run .ci/run in a fresh clone inside the chroot
#     --ci-only     only .ci/run, on the bare chroot: its own package list, proved alone
#     --readme FILE take the two commands from FILE, not from the commit's README.md
#     --dir DIR     make the chroot in DIR (default a new folder under /var/tmp)
#     --keep        keep the chroot afterwards (its mounts are undone all the same)
#     --mirror URI  the archive (default: the first URIs of /etc/apt/sources.list.d/debian.sources)
#   JOBS (default 6) is passed to make; the run command measures ARGS (default 2) seconds.
# It prints a table of the steps with their times and results (each step's output in
# DIR.logs/), and ends with status 0 only when every step passed. Not run by ctest: it
# needs root and the network.
set -uo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
ci=0 ci_only=0 keep=0 readme= dir= mirror= commit=HEAD
while [ $# -gt 0 ]; do
    case $1 in
        --ci) ci=1 ;;
        --ci-only) ci=1 ci_only=1 ;;
        --keep) keep=1 ;;
        --readme) readme=$(realpath "${2:?--readme needs a file}") && shift ;;
        --dir) dir=${2:?--dir needs a folder} && shift ;;
        --mirror) mirror=${2:?--mirror needs a URI} && shift ;;
        -h | --help) sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0" && exit 0 ;;
        -*) echo "unknown option $1" >&2 && exit 2 ;;
        *) commit=$1 ;;
    esac
    shift
done
die() {
    echo "fresh_machine: $*" >&2
    exit 1
}
[ "$(id -u)" = 0 ] || die "needs root (debootstrap, chroot, mount)"
for tool in debootstrap chroot mount tmux git setsid timeout; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done
sha=$(git -C "$repo" rev-parse --verify "$commit^{commit}") || die "no commit $commit"
if [ -z "$mirror" ] && [ -r /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources | head -1)
fi
if [ -z "$mirror" ] && [ -r /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" { print ($2 ~ /^\[/ ? $3 : $2); exit }' /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}

# The README's first sh block: two lines, one command each.
if [ -n "$readme" ]; then
    text=$(cat "$readme") || die "cannot read $readme"
else
    text=$(git -C "$repo" show "$sha:README.md") || die "no README.md in $sha"
fi
block=$(awk '/^```sh[[:space:]]*$/ { inside = 1; next } inside && /^```/ { exit } inside' <<<"$text")
mapfile -t commands <<<"$block"
shape_ok=1
if [ "${#commands[@]}" != 2 ] || [ -z "${commands[0]}" ] || [ -z "${commands[1]}" ] ||
    [[ ${commands[0]} == *\\ ]] || [[ ${commands[1]} == *\\ ]]; then
    shape_ok=0
fi

[ -n "$dir" ] || dir=$(mktemp -d /var/tmp/krelo-fresh.XXXXXX)
mkdir -p "$dir"
root=$(realpath "$dir")
[ "$root" != / ] || die "refusing to use / as the chroot"
logs=$root.logs
mkdir -p "$logs"
socket=krelo-fresh-$$
tm() { tmux -L "$socket" -f /dev/null "$@"; }

mounts=()
mount_in() {  # target mount-arguments...
    local target=$root$1
    shift
    mkdir -p "$target"
    mount "$@" "$target" || die "mount $* $target failed"
    mounts+=("$target")
}
mounted_below() { awk -v r="$root/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo; }
step_pid=
cleanup() {
    [ -z "$step_pid" ] || kill "$step_pid" 2>/dev/null
    tm kill-server >/dev/null 2>&1
    # Whatever still runs inside (a Wine server, a test's tmux) keeps its mounts busy.
    local p tries
    for tries in 1 2 3; do
        for p in /proc/[0-9]*; do
            [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
        done
        sleep 1
        local i
        for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
            umount "${mounts[$i]}" 2>/dev/null
        done
        # Anything mounted below by the steps themselves, deepest first.
        mounted_below | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2- |
            while read -r m; do umount "$m" 2>/dev/null || umount -l "$m"; done
        [ -z "$(mounted_below)" ] && break
    done
    if [ -n "$(mounted_below)" ]; then
        echo "fresh_machine: still mounted below $root:" >&2
        mounted_below >&2
    elif [ "$keep" = 0 ]; then
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

names=() seconds=() results=()
record() {  # name start result
    names+=("$1")
    seconds+=($(($(date +%s) - $2)))
    results+=("$3")
    printf '%s: %s (%d s)\n' "$1" "$3" "${seconds[-1]}"
}
# A long step runs in the background, so that a signal ends this script (and its cleanup)
# at once, not after the step.
run_step() {
    "$@" &
    step_pid=$!
    wait "$step_pid"
    local status=$?
    step_pid=
    return "$status"
}
in_root() {  # command... : run in the chroot as a root login would, nothing carried over
    chroot "$root" /usr/bin/env -i HOME=/root LOGNAME=root USER=root SHELL=/bin/bash \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        JOBS="${JOBS:-6}" ARGS="${ARGS:-2}" "${host_ca[@]}" "$@"
}

start=$(date +%s)
if run_step debootstrap --variant=minbase --include=git bookworm "$root" "$mirror" >"$logs/debootstrap.log" 2>&1; then
    record debootstrap "$start" ok
else
    record debootstrap "$start" "FAIL (see $logs/debootstrap.log)"
    exit 1
fi
# The same suites as this machine (updates and security too), when it has them.
if [ -r /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
    rm -f "$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
# A network whose proxy signs with a certificate of its own, which this machine's node is
# told of (NODE_EXTRA_CA_CERTS): the chroot's node is told the same, as it is of the
# mirror and the name server. No package of the chroot changes.
host_ca=()
if [ -r "${NODE_EXTRA_CA_CERTS:-}" ]; then
    cp "$NODE_EXTRA_CA_CERTS" "$root/etc/network-extra-ca.crt"
    host_ca=(NODE_EXTRA_CA_CERTS=/etc/network-extra-ca.crt)
fi
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount --make-rslave "$root/dev"
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs tmpfs
mount_in /tmp -t tmpfs tmpfs

start=$(date +%s)
git clone -q "$repo" "$root/root/krelo" && git -C "$root/root/krelo" checkout -q --detach "$sha" ||
    die "cloning $sha failed"
record "clone $(git -C "$repo" log -1 --format='%h %cd' --date=short "$sha")" "$start" ok

# pane_step NAME COMMAND LIMIT: COMMAND in /root/krelo on a fresh terminal (a tmux pane of
# 80 x 25), at most LIMIT seconds; a question asked on it fails the step. $got is its
# status, "prompt" or "timeout"; the pane's output goes to $logs/NAME.log, its last
# screen to $logs/NAME.screen.
pane_step() {
    local name=$1 command=$2 limit=$3 waited=0
    mkdir -p "$root/tmp/fresh"
    printf '%s\n' "while [ ! -e /tmp/fresh/$name.go ]; do sleep 0.1; done" "cd /root/krelo" \
        "$command" "echo \$? > /tmp/fresh/$name.status" "exec sleep 100000" >"$root/tmp/fresh/$name.sh"
    tm new-session -d -x 80 -y 25 -s "$name" \
        "$(printf '%q ' chroot "$root" /usr/bin/env -i HOME=/root LOGNAME=root USER=root \
            SHELL=/bin/bash PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            TERM=screen JOBS="${JOBS:-6}" ARGS="${ARGS:-2}" "${host_ca[@]}" /bin/bash "/tmp/fresh/$name.sh")"
    tm pipe-pane -t "$name" -o "cat >> $(printf %q "$logs/$name.log")"
    touch "$root/tmp/fresh/$name.go"
    while [ ! -s "$root/tmp/fresh/$name.status" ]; do
        if tm capture-pane -p -t "$name" | grep -qE '\[[Yy]/[Nn]\]|\(Y/I/N/O/D/Z\)'; then
            tm capture-pane -p -t "$name" >"$logs/$name.screen"
            tm kill-session -t "$name"
            got=prompt
            return
        fi
        sleep 1
        waited=$((waited + 1))
        if [ "$waited" -ge "$limit" ]; then
            tm capture-pane -p -t "$name" >"$logs/$name.screen"
            tm kill-session -t "$name"
            got=timeout
            return
        fi
    done
    got=$(cat "$root/tmp/fresh/$name.status")
    tm capture-pane -p -t "$name" >"$logs/$name.screen"
    tm kill-session -t "$name"
}

if [ "$ci_only" = 1 ]; then
    :
elif [ "$shape_ok" = 0 ]; then
    record "README's first sh block" "$(date +%s)" "FAIL: not two one-line commands"
    printf '%s\n' "$block" | sed 's/^/    | /'
    # As a user would paste it: the whole block at once, in a terminal.
    start=$(date +%s)
    pane_step block "$block" 3600
    case $got in
        0) record "the block, pasted" "$start" ok ;;
        prompt) record "the block, pasted" "$start" "FAIL: it asks a question (see $logs/block.screen)" ;;
        *) record "the block, pasted" "$start" "FAIL: status $got (see $logs/block.log)" ;;
    esac
else
    echo "run command:  ${commands[0]}"
    echo "test command: ${commands[1]}"
    start=$(date +%s)
    pane_step run "${commands[0]}" 1800
    if [ "$got" = 0 ] && grep -q 'The average of the' "$logs/run.screen"; then
        record "run command (ARGS=${ARGS:-2})" "$start" ok
    elif [ "$got" = 0 ]; then
        record "run command (ARGS=${ARGS:-2})" "$start" "FAIL: no average on the screen (see $logs/run.screen)"
    else
        record "run command (ARGS=${ARGS:-2})" "$start" "FAIL: $got (see $logs/run.log, $logs/run.screen)"
    fi
    # The test command as a script or a CI step runs it: no terminal, no input.
    start=$(date +%s)
    status=0
    run_step in_root setsid -w /bin/bash -c "cd /root/krelo && ${commands[1]}" </dev/null >"$logs/test.log" 2>&1 ||
        status=$?
    skipped=$(grep -cE '\*\*\*Skipped|Not Run' "$logs/test.log")
    if [ "$status" = 0 ] && [ "$skipped" = 0 ]; then
        record "test command" "$start" "ok ($(grep -m1 'tests passed' "$logs/test.log"))"
    elif [ "$status" = 0 ]; then
        record "test command" "$start" "FAIL: $skipped test(s) skipped (see $logs/test.log)"
    else
        record "test command" "$start" "FAIL: status $status ($(grep -m1 'tests failed' "$logs/test.log"); see $logs/test.log)"
    fi
fi

if [ "$ci" = 1 ]; then
    start=$(date +%s)
    status=0
    in_root git clone -q /root/krelo /root/krelo-ci >"$logs/ci.log" 2>&1 &&
        run_step in_root setsid -w /bin/bash -c 'cd /root/krelo-ci && CI=true bash .ci/run' </dev/null >>"$logs/ci.log" 2>&1 ||
        status=$?
    if [ "$status" = 0 ]; then
        record ".ci/run (CI=true)" "$start" ok
    else
        record ".ci/run (CI=true)" "$start" "FAIL: status $status (see $logs/ci.log)"
    fi
fi

echo
printf '%-40s %8s  %s\n' step seconds result
failed=0
for i in "${!names[@]}"; do
    printf '%-40s %8d  %s\n' "${names[$i]}" "${seconds[$i]}" "${results[$i]}"
    [[ ${results[$i]} == ok* ]] || failed=1
done
echo "logs: $logs"
exit "$failed"

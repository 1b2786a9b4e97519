# A test whose tool is missing is skipped (77) with a message naming the package; under
# CI=true it fails (1) with the same message instead. Each case hides one tool from the
# PATH (or puts a g++ there that cannot make 16-bit code) and runs a real test script.
#   bash missing_tool_test.sh path/to/build/krelo
set -euo pipefail

krelo=$(realpath "${1:?usage: $0 path/to/krelo}")
e2e=$(cd "$(dirname "$0")" && pwd)
tests=$(dirname "$e2e")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH of every command of this machine but the hidden ones.
# One ln for each folder (one a command would take seconds): /usr/bin's first, then
# those of /usr/sbin it lacks (ln refuses the names already there), then the hidden ones
# taken away.
path_without() {  # dir hidden...
    local dir=$1 name
    shift
    mkdir -p "$dir"
    ln -s /usr/bin/* "$dir/"
    ln -s /usr/sbin/* "$dir/" 2>/dev/null || true
    for name in "$@"; do
        rm -f "$dir/$name"
    done
}
path_without "$work/no-tmux" tmux
path_without "$work/no-dosbox" dosbox
path_without "$work/no-wine" wine
path_without "$work/no-mingw" x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-posix
path_without "$work/no-file" file
path_without "$work/no-16-bit" g++ dosbox
printf '#!/bin/sh\nexit 1\n' >"$work/no-16-bit/g++"
printf '#!/bin/sh\nexit 0\n' >"$work/no-16-bit/dosbox"
chmod +x "$work/no-16-bit/g++" "$work/no-16-bit/dosbox"

# path | script | message, after "FAIL: " or "SKIPPED: "
cases=(
    "no-tmux|e2e/argument_test.sh|tmux is not installed (%s tmux)"
    "no-dosbox|e2e/dos_test.sh|dosbox is not installed, so KRELO.COM was not run (%s dosbox)"
    "no-16-bit|e2e/dos_test.sh|g++ cannot build 16-bit code here, so KRELO.COM was not built (%s g++-multilib)"
    "no-wine|e2e/windows_test.sh|wine is not installed, so krelo.exe was not run (%s wine wine64)"
    "no-mingw|e2e/windows_test.sh|x86_64-w64-mingw32-g++ is not installed, so krelo.exe was not built (%s g++-mingw-w64-x86-64)"
    "no-wine|e2e/windows_unit_test.sh|wine is not installed, so the Windows unit tests were not run (%s wine wine64)"
    "no-file|packaging/check_deb.sh|file is not installed (%s file)"
)
failures=0
for case in "${cases[@]}"; do
    IFS='|' read -r path script message <<<"$case"
    argument=$krelo
    [ "$script" != packaging/check_deb.sh ] || argument=$(dirname "$krelo")
    for ci in "" true; do
        if [ -n "$ci" ]; then
            want_status=1
            want="FAIL: $(printf "$message" "a missing tool fails under CI=true: apt-get install")"
        else
            want_status=77
            want="SKIPPED: $(printf "$message" "apt-get install")"
        fi
        status=0
        got=$(CI=$ci PATH=$work/$path bash "$tests/$script" "$argument" 2>&1) || status=$?
        if [ "$status" != "$want_status" ] || [ "$got" != "$want" ]; then
            echo "FAIL: $script without ${path#no-}, CI=$ci: status $status, want $want_status"
            diff <(echo "$want") <(echo "$got") | sed 's/^/    /' || true
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" = 0 ] || exit 1
echo "ok: ${#cases[@]} missing tools: skipped, and failed under CI=true, naming the package"

# Shared by the Windows scripts: sourced with the path of the host build's krelo as $1.
# Takes krelo.exe from the krelo_windows_test_build target (windows-test/), builds the tests' launcher, makes a
# private Wine prefix, and gives runs of krelo.exe in a console of their own (a fresh tmux
# pane each), dumps of that console and comparisons with the host core's model. Skipped
# (failed under CI=true) when Wine, mingw-w64 or tmux is missing.
# Runs take the build's krelo_stepclock.exe, whose time of day steps (KRELO_CLOCK_STEP_NS),
# unless the caller gives exe=PATH (krelo.exe on the real clock is $krelo_exe).
# KRELO_EXE names a krelo.exe made elsewhere (a release's, from its zip) to run instead of
# the build's, for every run, on the real clock; KRELO_EXE_SYMBOLS its unstripped image,
# whose symbols the checks of a fatal report's code location read.

build=$(cd "$(dirname "$1")" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
expected_tool=$build/tests/krelo_expected_screen
mingw=x86_64-w64-mingw32-g++
machine_name=Wine

# shellcheck source=../missing_tool.sh
source "$repo/tests/missing_tool.sh"
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
    missing_tool "wine wine64" "wine is not installed, so krelo.exe was not run"
fi
command -v "$mingw" >/dev/null 2>&1 ||
    missing_tool g++-mingw-w64-x86-64 "$mingw is not installed, so krelo.exe was not built"
command -v tmux >/dev/null 2>&1 || missing_tool tmux "tmux is not installed, so krelo.exe had no console"
[ -x "$expected_tool" ] || { echo "FAIL: $expected_tool is missing"; exit 1; }

# Several Windows scripts may run at once: one builds the launcher while the others wait.
windows=$build/windows-test
launcher=$windows/tests/console_dump.exe
launcher_source=$repo/tests/windows/console_dump.cpp
if ! flock "$build/windows.lock" sh -c '
    { [ "$1" -nt "$2" ] && [ "$1" -nt "$4" ]; } || { mkdir -p "$(dirname "$1")" &&
        "$3" -std=c++20 -O2 -Wall -Wextra -static -o "$1.tmp" "$2" -mconsole &&
        mv "$1.tmp" "$1"; }' sh "$launcher" "$launcher_source" "$mingw" \
    "$repo/tests/windows/launcher.h"; then
    echo "FAIL: building the launcher $launcher"
    exit 1
fi
krelo_exe=${KRELO_EXE:-$windows/krelo.exe}
symbols_exe=${KRELO_EXE_SYMBOLS:-$krelo_exe}
step_exe=${KRELO_EXE:-$windows/krelo_stepclock.exe}
for program in "$krelo_exe" "$step_exe"; do
    [ -f "$program" ] || { echo "FAIL: no $program (cmake --build: target krelo_windows_test_build)"; exit 1; }
done

# A tmux server per run, so that runs can go side by side.
socket_base=krelo-wine-$$-$RANDOM
started_runs=()
tm_of() {  # id tmux-arguments...
    local id=$1
    shift
    tmux -u -L "$socket_base-$id" -f /dev/null "$@"
}
wine_before_exit() {
    local id
    for id in "${started_runs[@]}"; do tm_of "$id" kill-server >/dev/null 2>&1; done
}
# shellcheck source=wine_prefix.sh
source "$repo/tests/windows/wine_prefix.sh"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# A Unix path as Wine's Z: drive names it.
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# ---- Runs in a console ------------------------------------------------------------------

# Starts krelo (exe=PATH, or the stepping one) with the command tail TAIL (bytes as given)
# in a fresh W x H pane, through the launcher with its options; $work/ID.bin and
# $work/ID.txt get the dump. Ctrl-C reaches the shell as SIGINT too: the wrapper ignores it.
console_run() {  # id width height tail launcher-options...
    local id=$1 width=$2 height=$3 tail=$4
    shift 4
    printf '%s' "krelo$tail" >"$work/$id.cmd"
    local options=()
    for option in "$@"; do
        case $option in
        /*) options+=("$(win_path "$option")") ;;
        *) options+=("$option") ;;
        esac
    done
    {
        echo "trap ':' INT"
        printf '%q ' wine "$launcher" "$(win_path "$work/$id")" "$(win_path "${exe:-$step_exe}")" \
            "$(win_path "$work/$id.cmd")" "${options[@]}"
        echo "2> $work/$id.err"
        echo "echo \$? > $work/$id.done"
        echo "exec sleep 100000"
    } >"$work/$id.sh"
    # A fresh server for every run: no state carried over, no race with another.
    started_runs+=("$id")
    tm_of "$id" new-session -d -x "$width" -y "$height" -s krelo "bash $work/$id.sh"
}

# Until the launcher has ended; false after the limit.
wait_done() {  # id seconds
    local tries=0
    until [ -f "$work/$1.done" ]; do
        sleep 0.1
        tries=$((tries + 1))
        [ "$tries" -lt $(($2 * 10)) ] || { fail "$1: did not end within $2 s"; return 1; }
    done
}

# Until Wine's drawing of the console shows TEXT.
wait_text() {  # id text seconds
    local tries=0
    until tm_of "$1" capture-pane -p -t krelo 2>/dev/null | grep -qF -- "$2"; do
        sleep 0.1
        tries=$((tries + 1))
        [ "$tries" -lt $(($3 * 10)) ] || { fail "$1: \"$2\" did not show within $3 s"; return 1; }
    done
}

keys() {  # id tmux-keys...
    local id=$1
    shift
    tm_of "$id" send-keys -t krelo "$@"
}

# A fatal report's prompt drops the keys that come before its wait begins, and on a busy
# machine that can be well after the prompt shows: the key again each second until the
# launcher has ended; false after the limit.
answer_prompt() {  # id key seconds
    local tries=0
    until [ -f "$work/$1.done" ]; do
        if [ $((tries % 10)) -eq 0 ]; then keys "$1" "$2"; fi
        sleep 0.1
        tries=$((tries + 1))
        [ "$tries" -lt $(($3 * 10)) ] || { fail "$1: did not end within $3 s of the key"; return 1; }
    done
}

# The key sent once, never again, once the prompt's wait has begun (the launcher's process
# sits in it): true when the launcher ends within LIMIT seconds of the key.
answer_prompt_once() {  # id key limit
    local sent tries=0
    sent=$(date +%s%N)
    keys "$1" "$2"
    until [ -f "$work/$1.done" ]; do
        sleep 0.05
        tries=$((tries + 1))
        [ "$tries" -lt $(($3 * 20)) ] || {
            fail "$1: did not end within $3 s of the one key"
            return 1
        }
    done
    echo "ok   $1 ended $(( ($(date +%s%N) - sent) / 1000000 )) ms after the one key"
}

# Two numbers from the launcher's notes, such as "before size W R cursor ROW COL shape
# SIZE VISIBLE": fact ID before shape gives SIZE VISIBLE.
fact() {  # id line field
    awk -v line="$2" -v field="$3" '$1 == line {
        for (i = 2; i < NF; i++) if ($i == field) print $(i + 1), $(i + 2)
    }' "$work/$1.txt" 2>/dev/null
}

check_status() {  # id expected
    local got
    got=$(awk '$1 == "status" { print $2 }' "$work/$1.txt" 2>/dev/null)
    if [ "$got" = "$2" ]; then
        echo "ok   $1 status $2"
    else
        fail "$1: exit status ${got:-unknown}, expected $2"
    fi
}

# The console's window after a run against the model's page for the counts it shows;
# the cursor where the model's writer stopped, shown, with the shape it had before; the
# console's modes as they were.
check_page() {  # id columns rows expected-tool-arguments...
    local id=$1 columns=$2 rows=$3
    shift 3
    [ -f "$work/$id.bin" ] || { fail "$id: no dump ($(cat "$work/$id.err" 2>/dev/null))"; return; }
    local size
    size=$(fact "$id" after size)
    [ "$size" = "$columns $rows" ] || fail "$id: the console's window is $size, expected $columns $rows"
    mask_page_location <"$work/$id.bin" >"$work/$id.page"
    model "$id" "$(page_text "$work/$id.page" "$columns" | counts_in)" \
        --size "$columns" "$rows" "$@" || { page_text "$work/$id.page" "$columns"; return; }
    mask_page_location <"$work/$id.expected" >"$work/$id.expected-masked"
    compare "$id" "$work/$id.expected-masked" "$work/$id.page" "$columns"

    local row column expected actual
    read -r row column < <(sed -n 's/.*cursor \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$work/$id.tool")
    # The pending column: the cursor goes to column 1 of the next row, as on DOS.
    [ "$column" -le "$columns" ] || { row=$((row + 1)) column=1; }
    expected="$((row - 1)) $((column - 1)) $(fact "$id" before shape)"
    actual="$(fact "$id" after cursor) $(fact "$id" after shape)"
    if [ "$actual" = "$expected" ]; then
        echo "ok   $id cursor"
    else
        fail "$id: cursor (row, column from 0, shape size, shown) $actual, expected $expected"
    fi
    check_modes "$id"
}

# The console's input and output modes after the run as they were before it.
check_modes() {  # id
    local before after
    before=$(fact "$1" before modes)
    after=$(fact "$1" after modes)
    if [ -n "$before" ] && [ "$after" = "$before" ]; then
        echo "ok   $1 modes"
    else
        fail "$1: console modes (input, output) ${after:-unknown}, were ${before:-unknown}"
    fi
}

# The fatal report's code location in a page: its digits as "-", attributes kept, so a
# comparison leaves it out and a listing of a difference keeps its columns.
mask_page_location() {
    perl -0777 -pe 's{(a.t. .a.d.d.r.e.s.s. .)((?:[0-9A-F].){4}:.(?:[0-9A-F].){4})}
        {my ($at, $digits) = ($1, $2); $digits =~ s/[0-9A-F](.)/-$1/gs; $at . $digits}gse'
}

# A page that shows nothing but the cleared screen, light grey on blue.
check_cleared() {  # id columns rows
    local id=$1 columns=$2 rows=$3 row
    row=$(printf ' \x17%.0s' $(seq "$columns"))
    for _ in $(seq "$rows"); do printf '%s' "$row"; done >"$work/$id.cleared"
    compare "$id page" "$work/$id.cleared" "$work/$id.bin" "$columns"
}

# A redirected output against the model's stream for the counts it shows.
check_stream() {  # id file expected-tool-arguments...
    local id=$1 file=$2
    shift 2
    [ -f "$file" ] || { fail "$id: $(basename "$file") was not written"; return; }
    model "$id" "$(counts_in <"$file")" --stream "$@" || { cat "$file"; return; }
    mask_location <"$work/$id.expected" >"$work/$id.expected-masked"
    mask_location <"$file" >"$work/$id.actual"
    compare "$id" "$work/$id.expected-masked" "$work/$id.actual" 0
}

# The fatal report's location: an offset into krelo.exe's image that is the return
# address of a call of fatalError.
check_location() {  # id file
    local location base address
    location=$(LC_ALL=C grep -ao 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$2" | head -1 | cut -c12-)
    [ -n "$location" ] || { fail "$1: no code location in the report"; return; }
    base=$(x86_64-w64-mingw32-objdump -p "$krelo_exe" | awk '$1 == "ImageBase" { print $2 }')
    address=$(printf '%x' $((0x$base + 0x${location/:/})))
    if x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$symbols_exe" | awk -v at="$address:" '
        $1 == at { found = previous ~ /call.*fatalError/ } { previous = $0 }
        END { exit !found }'; then
        echo "ok   $1 location $location"
    else
        fail "$1: location $location is not the return from a fatalError call"
    fi
}

# Wine's own drawing of the console in the pane against the model's page: characters and
# colours, where Wine draws light grey, the console's usual foreground, as the terminal's
# default one.
check_pane() {  # id columns rows
    local id=$1
    tm_of "$id" capture-pane -p -e -N -t krelo >"$work/$id.capture"
    if python3 - "$repo/tests/e2e" "$work/$id.capture" "$work/$id.expected" "$2" "$3" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import screen
capture, cells, width, height = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
want = screen.expected_cells(cells, width, height)
got = [[(ch, 7 if fg is None else fg, bg) for ch, fg, bg in row]
       for row in screen.captured_cells(capture, width, height)]
for r in range(height):
    if want[r] != got[r]:
        print(f"row {r + 1}: want |{screen.show(want[r])}| {want[r][0][1:]}")
        print(f"        got  |{screen.show(got[r])}| {got[r][0][1:]}")
sys.exit(want != got)
EOF
    then
        echo "ok   $id drawn in the pane"
    else
        fail "$id: Wine's drawing in the pane differs from the model"
    fi
}

finish() {
    [ "$failures" -eq 0 ] || { echo "$failures Windows check(s) failed"; exit 1; }
    echo "all Windows checks passed"
}

# shellcheck source=../e2e/dump_lib.sh
source "$repo/tests/e2e/dump_lib.sh"

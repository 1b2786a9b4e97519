# Shared by the end-to-end scripts: a private tmux server per script, a pane that runs
# krelo inside a small wrapper (terminal modes before and after, exit status), waiting
# and capturing. Source it with the krelo binary as $1. KRELO_EMULATOR, when set, is a
# command prefix that runs that binary (qemu-user for a foreign build); scripts start
# krelo as "${RUN_KRELO[@]}".
set -euo pipefail

KRELO=$(realpath "${1:?usage: $0 path/to/krelo}")
# KRELO_BUILD_DIR: the tree, where krelo is a twin outside it (a static tree's
# preloadable one).
BUILD_DIR=${KRELO_BUILD_DIR:-$(dirname "$KRELO")}
EXPECTED_SCREEN=$BUILD_DIR/tests/krelo_expected_screen
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCREEN_PY="python3 $E2E_DIR/screen.py"
WORK=$(mktemp -d)
SOCKET_BASE=krelo-e2e-$$-$RANDOM
SOCKET=$SOCKET_BASE-0
PANE=t
RUNS=0
CASES=0

export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The terminals the scripts make are xterm-like, whatever the caller's is (CI has none):
# without a TERM that places the cursor, krelo writes its report as plain lines.
export TERM=xterm

# The emulator is started through a link named krelo, so the process carries krelo's
# name (pgrep -x krelo) and nothing of a wrapper stands between it and the test's pane,
# signals and preloads.
RUN_KRELO=("$KRELO")
if [ -n "${KRELO_EMULATOR:-}" ]; then
    read -r -a emulator <<<"$KRELO_EMULATOR"
    mkdir "$WORK/emulator"
    ln -s "$(command -v "${emulator[0]}")" "$WORK/emulator/krelo" ||
        { echo "FAIL: no emulator ${emulator[0]}" >&2; exit 1; }
    RUN_KRELO=("$WORK/emulator/krelo" "${emulator[@]:1}" "$KRELO")
    # The model is built for the same machine.
    printf '#!/bin/sh\nexec %s %q "$@"\n' "$KRELO_EMULATOR" "$EXPECTED_SCREEN" >"$WORK/emulator/expected_screen"
    chmod +x "$WORK/emulator/expected_screen"
    EXPECTED_SCREEN=$WORK/emulator/expected_screen
fi
# The same as a command line for a shell.
KRELO_COMMAND=$(printf '%q ' "${RUN_KRELO[@]}")

tm() { tmux -u -L "$SOCKET" -f /dev/null "$@"; }
IDLE_PID=
cleanup() {
    tm kill-server >/dev/null 2>&1 || true
    [ -z "$IDLE_PID" ] || kill "$IDLE_PID" 2>/dev/null || true
    rm -rf "$WORK"
}

# Opens fd 3 as an input that stays open with nothing in it, like a keyboard nobody
# touches. The process behind it holds none of the script's output streams, so a test
# runner reading them is not kept waiting.
open_idle_input() {
    exec 3< <(exec sleep 100000 2>/dev/null)
    IDLE_PID=$!
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
pass() { echo "ok: $*"; }

# shellcheck source=../missing_tool.sh
source "$E2E_DIR/../missing_tool.sh"
skip_unless tmux python3 pgrep:procps ps:procps

# wait_for FILE SECONDS: until FILE exists.
wait_for() {
    local file=$1 limit=$2 waited=0
    while [ ! -e "$file" ]; do
        sleep 0.02
        waited=$((waited + 1))
        [ "$waited" -lt $((limit * 50)) ] || fail "timed out after ${limit}s waiting for $file"
    done
}

# test_clock SETTING...: TEST_CLOCK gets the words that run krelo on the tests' own time
# of day (tests/tools/step_clock.cpp), SETTING being KRELO_CLOCK_STEP_NS=STEP or
# KRELO_CLOCK_SCALE=K, with the hold's settings (hold_settings) after a scale.
STEP_CLOCK=$BUILD_DIR/tests/libkrelo_step_clock.so
# needs_preload: a static program ignores LD_PRELOAD, and a run would go on the real
# clock, with no shim: say so instead of failing somewhere later.
# Scripts may point KRELO at a wrapper later: the program given is what counts.
KRELO_PROGRAM=$KRELO
needs_preload() {
    readelf -lW "$KRELO_PROGRAM" | grep -q 'Requesting program interpreter' ||
        fail "$KRELO_PROGRAM is static and takes no preload: give this script a dynamic krelo"
}
test_clock() {
    needs_preload
    [ -f "$STEP_CLOCK" ] || fail "$STEP_CLOCK is missing"
    TEST_CLOCK=(env LD_PRELOAD="$STEP_CLOCK" "$@"
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
}

# Points of the run that a test waits for instead of the real clock: with CLOCK_HOLD=S
# or S,S,... (and a scale), the run's time stops S seconds after the first turn of its
# seconds (0.5: in the first measured second; 1.5: in the unmeasured second after entry
# 1; 2.5: in the measured second 2), and stays there until release_hold, then runs on to
# the next point. $WORK/held is made when the time stops.
hold_settings() {
    HOLD_SETTINGS=()
    [ -n "${CLOCK_HOLD:-}" ] || return 0
    rm -f "$WORK/held"
    HOLD_SETTINGS=(KRELO_CLOCK_HOLD="$CLOCK_HOLD" KRELO_CLOCK_HOLD_FILE="$WORK/held")
}
# wait_for_hold: until the run's time has stopped at its point.
wait_for_hold() { wait_for "$WORK/held" 30; }
release_hold() { rm "$WORK/held"; }

# step_clock_prefix STEP: the words, as a command line, that run krelo on a time of day
# moving on by STEP nanoseconds at every reading: each measured second counts 10^9 / STEP,
# and a run of N seconds passes as fast as krelo reads the clock.
step_clock_prefix() {
    test_clock KRELO_CLOCK_STEP_NS="$1"
    printf '%q ' "${TEST_CLOCK[@]}"
}

# scale_clock_prefix K: the same for a time of day running K times as fast as the real
# one: a measured second lasts 1/K of a real second, and a signal, key or resize sent
# while the run is in second 2 still meets a run that reads the clock as it would. With
# CLOCK_HOLD set, the run's time stops at that point (hold_settings).
scale_clock_prefix() {
    hold_settings
    test_clock KRELO_CLOCK_SCALE="$1" "${HOLD_SETTINGS[@]}"
    printf '%q ' "${TEST_CLOCK[@]}"
}

# clock_words: CLOCK_WORDS gets the words that put krelo on the clock CLOCK_STEP_NS or
# CLOCK_SCALE chooses (none for the real clock), for runs outside a pane:
#   clock_words; setsid -w "${CLOCK_WORDS[@]}" "${RUN_KRELO[@]}" ARG...
clock_words() {
    CLOCK_WORDS=()
    if [ -n "${CLOCK_STEP_NS:-}" ]; then
        test_clock KRELO_CLOCK_STEP_NS="$CLOCK_STEP_NS"
        CLOCK_WORDS=("${TEST_CLOCK[@]}")
    elif [ -n "${CLOCK_SCALE:-}" ]; then
        hold_settings
        test_clock KRELO_CLOCK_SCALE="$CLOCK_SCALE" "${HOLD_SETTINGS[@]}"
        CLOCK_WORDS=("${TEST_CLOCK[@]}")
    fi
}

# run_cases JOBS FUNCTION ARG...: FUNCTION ARG for every ARG, at most JOBS at a time,
# each in a subshell with a $WORK and tmux servers of its own (start_krelo and the rest
# work there as in the script); each case's output is shown in the order of the ARGs, and
# the script fails when one of them failed.
run_cases() {
    local jobs=$1 function=$2
    shift 2
    local index failed=0 running=0 logs=()
    for argument in "$@"; do
        CASES=$((CASES + 1))
        index=$CASES
        local case_work=$WORK/case$index
        mkdir "$case_work"
        logs+=("$case_work.log")
        (
            WORK=$case_work
            SOCKET_BASE=$SOCKET_BASE-case$index
            SOCKET=$SOCKET_BASE-0
            RUNS=0
            IDLE_PID=
            trap 'tm kill-server >/dev/null 2>&1 || true
                [ -z "$IDLE_PID" ] || kill "$IDLE_PID" 2>/dev/null || true' EXIT
            "$function" "$argument"
        ) >"$case_work.log" 2>&1 &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
    done
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
    cat "${logs[@]}"
    [ "$failed" = 0 ] || fail "$function: a case failed (above)"
}

# start_krelo W H [ARG...]: a fresh pane of W x H running krelo with the arguments;
# $WORK/before and $WORK/after get `stty -g`, $WORK/status the exit status. REDIRECT, when
# set, is appended to krelo's command line (e.g. "> file"). JOB_CONTROL=1 runs krelo as a
# foreground job of its own, so that stop signals reach it as under an interactive shell.
# CLOCK_STEP_NS=STEP runs it on the stepping clock (step_clock_prefix), CLOCK_SCALE=K on
# the scaled one (scale_clock_prefix), held at CLOCK_HOLD when that is set.
start_krelo() {
    local width=$1 height=$2
    shift 2
    rm -f "$WORK"/before "$WORK"/after "$WORK"/status
    # A fresh server for every run: no state carried over, no race with the old one.
    tm kill-server >/dev/null 2>&1 || true
    RUNS=$((RUNS + 1))
    SOCKET=$SOCKET_BASE-$RUNS
    {
        # The shell's own messages (such as "Terminated") go to a file, not over the report.
        echo "exec 2> $WORK/shell_errors"
        echo "stty -g > $WORK/before"
        [ -n "${JOB_CONTROL:-}" ] && printf '%q ' python3 "$E2E_DIR/foreground.py"
        [ -n "${CLOCK_STEP_NS:-}" ] && step_clock_prefix "$CLOCK_STEP_NS"
        [ -n "${CLOCK_SCALE:-}" ] && scale_clock_prefix "$CLOCK_SCALE"
        if [ "$KRELO" = "${RUN_KRELO[-1]}" ]; then
            printf '%q ' "${RUN_KRELO[@]}" "$@"
        else
            printf '%q ' "$KRELO" "$@"
        fi
        echo "${REDIRECT:-}"
        echo "echo \$? > $WORK/status.tmp"
        echo "stty -g > $WORK/after"
        echo "mv $WORK/status.tmp $WORK/status"
        echo "exec sleep 100000"
    } >"$WORK/wrapper.sh"
    tm new-session -d -x "$width" -y "$height" -s "$PANE" "sh $WORK/wrapper.sh"
    wait_for "$WORK/before" 10
}

# The pid of krelo in the pane, once it runs.
krelo_pid() {
    local shell_pid pid tries=0
    shell_pid=$(tm display -p -t "$PANE" '#{pane_pid}')
    while ! pid=$(pgrep -s "$(ps -o sid= -p "$shell_pid" | tr -d ' ')" -x krelo); do
        sleep 0.05
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || fail "krelo did not start"
    done
    echo "$pid"
}

# wait_for_text TEXT SECONDS: until the pane shows TEXT.
wait_for_text() {
    local text=$1 limit=$2 waited=0
    until tm capture-pane -p -t "$PANE" | grep -qF -- "$text"; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt $((limit * 20)) ] || {
            tm capture-pane -p -t "$PANE" >&2
            fail "timed out waiting for '$text'"
        }
    done
}

# poll SECONDS COMMAND...: true once COMMAND succeeds, tried every 0.05 s; false when it
# has not within SECONDS.
poll() {
    local tries=$(($1 * 20))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}
is_stopped() { [ "$(ps -o stat= -p "$1" | cut -c1)" = T ]; }
is_gone() { ! kill -0 "$1" 2>/dev/null; }

# stop_krelo PID: sends SIGTSTP and waits (up to 3 s) until the process is stopped;
# false when it did not stop.
stop_krelo() {
    kill -TSTP "$1"
    poll 3 is_stopped "$1"
}

# The machine (ELF e_machine) of the program image PID runs: krelo's own, or under
# qemu-user the emulator's, whose system calls are those of the host.
process_machine() {
    od -An -t u2 -j 18 -N 2 "/proc/$1/exe" 2>/dev/null | tr -d ' '
}

# The numbers of ppoll on that machine (both on 32-bit ones: with a 64-bit time_t the C
# library calls ppoll_time64); none where this table does not know the machine.
ppoll_numbers() {
    case $(process_machine "$1") in
    62) echo 271 ;;      # x86-64
    3) echo 309 414 ;;   # i386
    183) echo 73 ;;      # aarch64
    40) echo 336 414 ;;  # arm
    esac
}

# wait_for_prompt_wait: until krelo blocks in the fatal report's wait for a key, a ppoll
# with no time limit. The prompt drops keys typed before that wait, and on a busy machine
# the wait may begin well after the prompt shows. Where /proc cannot tell (a machine the
# table does not know), a pause instead.
wait_for_prompt_wait() {
    local pid numbers
    pid=$(krelo_pid)
    numbers=$(ppoll_numbers "$pid")
    if [ -z "$numbers" ] || [ ! -r "/proc/$pid/syscall" ]; then
        sleep 1
        return
    fi
    poll 10 in_prompt_wait "$pid" "$numbers" || fail "krelo did not come to the prompt's wait"
}
in_prompt_wait() {  # pid numbers
    awk -v numbers=" $2 " 'index(numbers, " " $1 " ") && $4 == "0x0" { found = 1 }
        END { exit !found }' "/proc/$1/syscall" 2>/dev/null
}

# The prompt answered with x, once it waits.
answer_prompt() {
    wait_for_prompt_wait
    tm send-keys -t "$PANE" x
}

# After the prompt was answered: status 255, the key not echoed, the modes as before.
expect_prompt_answered() {  # what
    wait_for_end 10
    [ "$(status)" = 255 ] || fail "$1: status $(status)"
    tm capture-pane -p -t "$PANE" | grep -q "^Hit any key to return to systemx" &&
        fail "$1: the key was echoed"
    cmp -s "$WORK/before" "$WORK/after" || fail "$1: stty -g changed"
}

wait_for_end() { wait_for "$WORK/status" "${1:-120}"; }
status() { cat "$WORK/status"; }

capture() { tm capture-pane -p -e -N -t "$PANE" >"$WORK/capture"; }
cursor_state() { tm display -p -t "$PANE" '#{cursor_flag} #{cursor_y} #{cursor_x} #{scroll_region_upper},#{scroll_region_lower}'; }

# The terminal after the run: modes as before, cursor shown on ROW (1-based) at COLUMN,
# scrolling region the whole pane of HEIGHT rows.
expect_terminal_restored() {
    local row=$1 column=$2 height=$3
    cmp -s "$WORK/before" "$WORK/after" || fail "stty -g changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
    local want="1 $((row - 1)) $((column - 1)) 0,$((height - 1))"
    [ "$(cursor_state)" = "$want" ] || fail "cursor/region '$(cursor_state)', want '$want'"
}

# The terminal restored, after a run cut short, with the cursor where the writer stood:
# just after the last entry shown, at the start of the next row when that entry ended past
# column 48 (where a row takes no more entries), or at the start of row 9 before the first.
expect_restored_at_writer() {
    local row column
    read -r row column < <(tm capture-pane -p -t "$PANE" | awk '
        /^   # / { row = NR; column = length($0) + 1 }
        END { if (!row) print 9, 1; else if (column > 49) print row + 1, 1; else print row, column }')
    expect_terminal_restored "$row" "$column" 25
}

# After a run ended by SIGNAL: status 128 + its number, the terminal restored with the
# cursor where the writer stood.
expect_ended_by() {  # signal what
    wait_for_end 10
    local want=$((128 + $(kill -l "$1")))
    [ "$(status)" = "$want" ] || fail "$2: status $(status), want $want"
    expect_restored_at_writer
    pass "$2: terminal restored, status $want"
}

# expect_screen W H [expected_screen options...]: the capture equals the model's screen
# for the counts the pane shows. With MASK_DIGITS=1 digits match any digit (for screens
# too small to keep the counts in view); with ASCII_RULE=1 the rule line is in dashes (a
# locale that is not UTF-8). The model's end position goes to
# $WORK/model_end as "ROW COLUMN".
expect_screen() {
    local width=$1 height=$2
    shift 2
    capture
    mapfile -t counts < <($SCREEN_PY counts "$WORK/capture")
    "$EXPECTED_SCREEN" --size "$width" "$height" "$@" "${counts[@]}" >"$WORK/cells" 2>"$WORK/model_log"
    sed -n 's/.*cursor \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$WORK/model_log" >"$WORK/model_end"
    $SCREEN_PY compare "$WORK/capture" "$WORK/cells" "$width" "$height" \
        ${MASK_DIGITS:+--mask-digits} ${ASCII_RULE:+--ascii-rule} || fail "screen differs from the model"
}

# The terminal restored with the cursor where the model's run ended.
expect_terminal_restored_as_model() {
    local height=$1
    read -r row column <"$WORK/model_end"
    expect_terminal_restored "$row" "$column" "$height"
}

# ---- Interactive shells and krelo's writes (the job-control and resize scripts)

# interactive_shell W H: a fresh pane of W x H running an interactive bash with job
# control; $WORK/before, after, status and report removed.
interactive_shell() {
    tm kill-server >/dev/null 2>&1 || true
    RUNS=$((RUNS + 1))
    SOCKET=$SOCKET_BASE-$RUNS
    rm -f "$WORK"/before "$WORK"/after "$WORK"/status "$WORK"/report
    tm new-session -d -x "$1" -y "$2" -s "$PANE" \
        "env -i PATH=$PATH TERM=screen LANG=$LANG LC_ALL=$LC_ALL PS1='$ ' bash --norc --noprofile -i"
}

# type_line TEXT: TEXT typed at the shell's prompt, then Enter.
type_line() { tm send-keys -t "$PANE" -l "$1" && tm send-keys -t "$PANE" Enter; }

# now_ns: the time of day in nanoseconds.
now_ns() { date +%s%N; }

# bytes_written PID: what the process has written so far, in bytes (all descriptors).
bytes_written() { awk '$1 == "wchar:" { print $2 }' "/proc/$1/io"; }

# wait_for_write PID BYTES SECONDS: until the process has written more than BYTES, the
# sign that it passed a point where it writes (a repaint after a resize, say).
wait_for_write() {
    poll "$3" wrote_more "$1" "$2" || fail "pid $1 wrote nothing in $3 s"
}
wrote_more() { [ "$(bytes_written "$1")" -gt "$2" ]; }

# expect_halted_by_key SECONDS WHAT: a run of SECONDS ended by a key: status 0, fewer
# entries than SECONDS (HALTED_AT of them), the screen the model's with the key after the
# last, the terminal restored as the model's.
expect_halted_by_key() {
    wait_for_end 30
    [ "$(status)" = 0 ] || fail "$2: status $(status)"
    capture
    HALTED_AT=$($SCREEN_PY counts "$WORK/capture" | wc -l)
    [ "$HALTED_AT" -lt "$1" ] || fail "$2: the run ended by itself, not by the key"
    expect_screen 80 25 --tail "$1" --key-at "$HALTED_AT"
    expect_terminal_restored_as_model 25
}

#!/usr/bin/env bash
# Soak: many random runs of krelo in tmux panes (normal ends, keys, terminating signals,
# interrupts, stops and continues, resizes, fatal reports, redirected streams), each
# checked afterwards: the terminal's modes, cursor and scrolling region given back, the
# exit status that fits the ending, a redirected report that is whole (the model's stream,
# or a prefix of it for a run cut short), no krelo process left, no descriptor leaked
# (krelo's own while it runs, and this script's).
#
#   bash tests/soak.sh path/to/krelo [--runs N] [--seed S] [--jobs J] [--first I] [--log FILE]
#
# Failures are printed, every run's line goes to FILE.
# Run I of seed S is made from S and I alone, so `--seed S --first I --runs 1` repeats it.
set -euo pipefail

krelo=${1:?usage: $0 path/to/krelo [--runs N] [--seed S] [--jobs J] [--first I]}
shift
runs=20
seed=$(( $(date +%s) % 100000 ))
jobs=1
first=0
part=
log=
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2 ;;
    --seed) seed=$2 ;;
    --jobs) jobs=$2 ;;
    --first) first=$2 ;;
    --part) part=$2 ;;
    --log) log=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done

# The parent: J workers, each taking every J-th run; then the figures.
if [ -z "$part" ]; then
    echo "soak: $runs runs, seed $seed, $jobs at a time"
    started=$(date +%s)
    logs=$(mktemp -d)
    pids=()
    for worker in $(seq 0 $((jobs - 1))); do
        bash "$0" "$krelo" --runs "$runs" --seed "$seed" --jobs "$jobs" --first "$first" \
            --part "$worker" >"$logs/$worker" 2>&1 &
        pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    cat "$logs"/* | sort -t" " -k2,2n >"$logs/all"
    [ -z "$log" ] || cp "$logs/all" "$log"
    done_runs=$(grep -E '^run [0-9]+:' "$logs/all" | cut -d: -f1 | sort -u | wc -l || true)
    failed=$(grep -E '^run [0-9]+: FAIL' "$logs/all" | cut -d: -f1 | sort -u | wc -l || true)
    grep -v '^run [0-9]*: ok:' "$logs/all" || true
    elapsed=$(($(date +%s) - started))
    echo "soak: $done_runs runs, $failed failed, ${elapsed} s, seed $seed"
    [ "$done_runs" = "$runs" ] || { echo "FAIL: $done_runs of $runs runs done"; status=1; }
    [ "$failed" = 0 ] || { echo "repeat one with: bash $0 $krelo --seed $seed --first RUN --runs 1"; status=1; }
    rm -rf "$logs"
    exit $status
fi

# A worker: lib.sh gives the panes, the wrapper and the model comparisons.
source "$(dirname "$0")/e2e/lib.sh" "$krelo"
mkfifo "$WORK/idle"
exec 4<>"$WORK/idle"  # a writer that never writes: an input that stays open and empty
printf 'q' >"$WORK/key"
: >"$WORK/write_only"

# pick NAME CHOICE...: one of the choices into NAME. Never in a subshell, whose RANDOM
# would not follow the seed.
pick() {
    local name=$1
    shift
    local choices=("$@")
    printf -v "$name" '%s' "${choices[RANDOM % ${#choices[@]}]}"
}

# Every descriptor of a running krelo is one it should hold.
expect_descriptors() {  # pid
    local fd target n=0
    for fd in /proc/"$1"/fd/*; do
        target=$(readlink "$fd" 2>/dev/null) || continue
        n=$((n + 1))
        case $target in
        /dev/pts/* | /dev/tty | /dev/null | "$WORK"/* | pipe:*) ;;
        *) fail "krelo holds $fd -> $target" ;;
        esac
    done
    [ "$n" -le 5 ] || fail "krelo holds $n descriptors: $(ls -l /proc/"$1"/fd | tail -n +2)"
}

given_back() { [ "$(cursor_state | cut -d' ' -f1,4)" = "1 0,24" ]; }
expect_given_back() {  # what
    cmp -s "$WORK/before" "$WORK/after" || fail "$1: stty -g changed"
    given_back || fail "$1: cursor/region '$(cursor_state)' after the run"
}

counts_of() {
    tr -d '\r' <"$1" | tr -d '\n' | { grep -oE '#[ %]*[0-9]+ =  %?-?[0-9,]+' || true; } |
        sed 's/.*=  %\{0,1\}//; s/,//g'
}

# FILE is the model's stream for the counts it shows, or (cut) a prefix of it.
expect_stream() {  # file cut seconds model-options...
    local file=$1 cut=$2 seconds=$3
    shift 3
    mapfile -t counts < <(counts_of "$file")
    # Counts the run never reached only fill the model's seconds; a cut report ends
    # before them.
    if [[ $seconds =~ ^[0-9]+$ ]]; then
        while [ "${#counts[@]}" -lt "$seconds" ]; do counts+=(1); done
    fi
    "$EXPECTED_SCREEN" --stream --tail "$seconds" "$@" "${counts[@]}" >"$WORK/want" 2>/dev/null ||
        fail "the model refused --tail $seconds $* ${counts[*]}"
    sed -E 's/address [0-9A-F]{4}:[0-9A-F]{4}/address 0001:2345/' "$file" >"$WORK/got"
    if [ "$cut" = cut ]; then
        cmp -s -n "$(wc -c <"$WORK/got")" "$WORK/want" "$WORK/got" ||
            fail "the report is not a prefix of the model's ($*)"
    else
        cmp -s "$WORK/want" "$WORK/got" || fail "the report differs from the model's ($*)"
    fi
}

# FILE is the model's stream with the input open, halted by SIGINT after the entries it
# shows: up to the last of them, then the halting line.
expect_halted_stream() {  # file seconds
    local file=$1 seconds=$2
    mapfile -t counts < <(counts_of "$file")
    local shown=${#counts[@]}
    while [ "${#counts[@]}" -lt "$seconds" ]; do counts+=(1); done
    "$EXPECTED_SCREEN" --stream --tail "$seconds" --input-open "${counts[@]}" >"$WORK/full" 2>/dev/null
    python3 - "$WORK/full" "$shown" >"$WORK/want" <<'PY'
import re, sys
full = open(sys.argv[1], "rb").read()
entries = list(re.finditer(rb"#[ %]*\d+(\r\n)? =  %?[-\d,]+", full))
end = entries[int(sys.argv[2]) - 1].end()
sys.stdout.buffer.write(full[:end] + b"\r\n ********* Halting due to operator request. ***********\r\n")
PY
    cmp -s "$WORK/want" "$file" || fail "the halted report differs from the model's"
}

entries_shown() { capture && $SCREEN_PY counts "$WORK/capture" | wc -l; }

one_run() {
    local i=$1 kind sig key pid seconds what choice
    RANDOM=$((seed * 100003 + i))
    RUNS=$((i * 4))
    trap 'tm kill-server >/dev/null 2>&1 || true' EXIT
    pick kind normal key signal interrupt stop stop resize redirect redirect fatal
    case $kind in
    normal)
        pick seconds 1 2
        what="krelo $seconds"
        start_krelo 80 25 "$seconds"
        pid=$(krelo_pid)
        expect_descriptors "$pid"
        wait_for_end 30
        [ "$(status)" = 0 ] || fail "$what: status $(status)"
        expect_screen 80 25 --tail "$seconds"
        expect_terminal_restored_as_model 25
        ;;
    key)
        pick key x Enter F1 Right Home Escape C-c C-z C-s 'C-\'
        what="krelo 3, key $key"
        start_krelo 80 25 3
        pid=$(krelo_pid)
        wait_for_text "#  1 =" 20
        expect_descriptors "$pid"
        tm send-keys -t "$PANE" "$key"
        wait_for_end 30
        [ "$(status)" = 0 ] || fail "$what: status $(status)"
        expect_screen 80 25 --tail 3 --key-at "$(entries_shown)"
        expect_terminal_restored_as_model 25
        ;;
    signal)
        pick sig TERM HUP QUIT USR1 USR2 ALRM PIPE
        what="krelo 3, SIG$sig"
        start_krelo 80 25 3
        pid=$(krelo_pid)
        pick choice 'pressing any key' '#  1 ='
        wait_for_text "$choice" 20
        pick choice 0 0.4 0.9 1.3
        sleep "$choice"
        expect_descriptors "$pid"
        kill -"$sig" "$pid" 2>/dev/null || true
        if [ "$sig" = PIPE ]; then  # ignored: the run goes on
            wait_for_end 30
            [ "$(status)" = 0 ] || fail "$what: status $(status)"
            expect_screen 80 25 --tail 3
            expect_terminal_restored_as_model 25
        else
            expect_ended_by "$sig" "$what" >/dev/null
        fi
        ;;
    interrupt)
        what="krelo 3, SIGINT"
        start_krelo 80 25 3
        pid=$(krelo_pid)
        wait_for_text "#  1 =" 20
        pick choice 0 0.7 1.3
        sleep "$choice"
        kill -INT "$pid"
        wait_for_end 30
        [ "$(status)" = 0 ] || fail "$what: status $(status)"
        expect_screen 80 25 --tail 3 --key-at "$(entries_shown)"
        expect_terminal_restored_as_model 25
        ;;
    stop)
        pick sig STOP TSTP TTIN TTOU
        pick key - x
        what="krelo 3, SIG$sig and SIGCONT${key/#x/, then a key}"
        what=${what%-}
        JOB_CONTROL=1 start_krelo 80 25 3
        pid=$(krelo_pid)
        wait_for_text "#  1 =" 20
        pick choice 0 0.5 1.1 1.6
        sleep "$choice"
        kill -"$sig" "$pid"
        poll 10 is_stopped "$pid" || fail "$what: not stopped"
        if [ "$sig" != STOP ]; then
            poll 10 given_back || fail "$what: not given back while stopped: '$(cursor_state)'"
        fi
        pick choice 0 0.5
        sleep "$choice"
        kill -CONT "$pid"
        [ "$key" = x ] && { sleep 0.5; tm send-keys -t "$PANE" x; }
        wait_for_end 30
        [ "$(status)" = 0 ] || fail "$what: status $(status)"
        if [ "$key" = x ]; then
            expect_screen 80 25 --tail 3 --key-at "$(entries_shown)"
        else
            expect_screen 80 25 --tail 3
        fi
        expect_terminal_restored_as_model 25
        ;;
    resize)
        # Without the window back at the model's size nothing of the screen is checked,
        # only what every end owes the terminal.
        what="krelo 3, resized"
        start_krelo 80 25 3
        pid=$(krelo_pid)
        wait_for_text "#  1 =" 20
        for _ in $(seq 1 $((RANDOM % 4 + 1))); do
            tm resize-window -t "$PANE" -x $((RANDOM % 150 + 1)) -y $((RANDOM % 50 + 1))
            pick choice 0 0.2 0.6
            sleep "$choice"
        done
        tm resize-window -t "$PANE" -x 80 -y 25
        expect_descriptors "$pid"
        wait_for_end 30
        [ "$(status)" = 0 ] || fail "$what: status $(status)"
        expect_given_back "$what"
        ;;
    redirect)
        local input options cut=whole ending=none
        pick input idle null write_only key
        case $input in
        idle) REDIRECT="< $WORK/idle" options=(--input-open) ;;
        null) REDIRECT="< /dev/null" options=(--input "") ;;
        write_only) REDIRECT="0> $WORK/write_only" options=(--input-open) ;;
        key) REDIRECT="< $WORK/key" options=(--input q) ;;
        esac
        rm -f "$WORK/out"
        REDIRECT="$REDIRECT > $WORK/out"
        pick seconds 1 2 3
        [ "${options[0]}" = --input-open ] && pick ending none none TERM HUP INT
        what="krelo $seconds, stdin $input > file"; [ "$ending" = none ] || what="$what, then SIG$ending"
        start_krelo 80 25 "$seconds"
        pid=$(krelo_pid)
        expect_descriptors "$pid"
        if [ "$ending" != none ]; then
            pick choice 0.5 1.5 2.5
            sleep "$choice"
            kill -"$ending" "$pid" 2>/dev/null || true
            cut=cut
        fi
        wait_for_end 30
        case $ending in
        none | INT) [ "$(status)" = 0 ] || fail "$what: status $(status)" ;;
        *) [ "$(status)" = 0 ] || [ "$(status)" = $((128 + $(kill -l "$ending"))) ] ||
            fail "$what: status $(status)" ;;
        esac
        if [ "$ending" = INT ] && grep -q Halting "$WORK/out"; then
            expect_halted_stream "$WORK/out" "$seconds"
        else
            expect_stream "$WORK/out" "$cut" "$seconds" "${options[@]}"
        fi
        expect_given_back "$what"
        ;;
    fatal)
        local argument
        pick argument 3.5% 1E400 0.5
        if [ $((RANDOM % 2)) = 0 ]; then
            what="krelo $argument, prompt answered"
            start_krelo 80 25 "$argument"
            answer_prompt
            expect_prompt_answered "$what"
            expect_given_back "$what"
        else
            what="krelo $argument > file"
            REDIRECT="> $WORK/out" start_krelo 80 25 "$argument"
            wait_for_end 30
            [ "$(status)" = 255 ] || fail "$what: status $(status)"
            expect_stream "$WORK/out" whole "$argument" --input-open
            expect_given_back "$what"
        fi
        ;;
    esac
    [ -z "${pid:-}" ] || poll 5 is_gone "$pid" || fail "$what: krelo $pid still there"
    echo "$what"
}

# Counted by a glob in this shell itself: a pipe or a subshell would race its own ends.
count_descriptors() {  # name
    local fds=(/proc/$$/fd/*)
    printf -v "$1" '%s' "${#fds[@]}"
}
count_descriptors harness_fds
for i in $(seq $((first + part)) "$jobs" $((first + runs - 1))); do
    if result=$(one_run "$i" 2>&1); then
        echo "run $i: ok: ${result##*$'\n'}"
    else
        echo "run $i: FAIL: $(echo "$result" | grep -h 'FAIL' | head -1)" \
            "(repeat: --seed $seed --first $i --runs 1)"
    fi
    count_descriptors now_fds
    [ "$now_fds" = "$harness_fds" ] || {
        echo "run $i: FAIL: the harness holds $now_fds descriptors, had $harness_fds"
        harness_fds=$now_fds
    }
done

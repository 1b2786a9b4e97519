#!/usr/bin/env bash
# Mutation run, by hand (not part of `make test`): each row below is one single-line
# change to the sources. The script applies it, builds what its check needs in a tree of
# its own, runs the check and puts the line back. "caught" means the check failed.
#
#   bash tests/mutations.sh [BUILD_DIR [ROW_REGEX]]     (default build-mut, every row)
#
# A check is one of: posix|unit|winpure GTEST_FILTER (a test program of the host build),
# or ctest REGEX (end-to-end tests; the DOS and Windows ones build their program first).
set -u
cd "$(dirname "$0")/.."
build=${1:-build-mut}
only=${2:-.}
jobs=${JOBS:-4}

# file <TAB> text of one line in it, found once <TAB> its replacement <TAB> check
rows=$(cat <<'TABLE'
src/measure/second_sampler.cpp	while (latest == reference)	if (latest == reference)	unit SecondSampler*
src/console/posix/clock_units.h	nanoseconds / 10'000'000	nanoseconds / 9'999'999	posix PosixClockUnits*
src/console/windows/clock_units.h	milliseconds / 10	(milliseconds + 5) / 10	winpure WindowsClockUnits*
src/console/dos/keyboard.cpp	    dosService(0x0C00);	(void)0;	ctest ^e2e\.dos_fatal_report_test$
src/measure/duration_argument.cpp	choice.accepted ? choice.seconds : seconds	choice.seconds	unit *
src/console/windows/console_device.cpp	ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT	ENABLE_LINE_INPUT	ctest ^e2e\.windows_unit_test$
src/measure/duration_range.h	x >= thousand	x > thousand	unit DurationRange*:DurationArgument*
src/measure/duration_range.h	(whole & 1) != 0	(whole & 1) == 0	unit DurationRange*:DurationArgument*
src/console/number_form.cpp	left % 3 == 0	left % 3 == 1	unit NumberForms*
src/console/number_form.cpp	needed > positions	needed >= positions	unit NumberForms*
src/console/console_printer.cpp	length > width_ - position + 1	length > width_ - position	unit Printer*
src/console/console_printer.cpp	row_ >= height_ - 1	row_ >= height_	unit Printer*
src/console/posix/keyboard.cpp	lateAnswerMilliseconds = 5000	lateAnswerMilliseconds = 4998	posix *Answer*
src/console/posix/keyboard.cpp	lateAnswerMilliseconds = 5000	lateAnswerMilliseconds = 5002	posix *Answer*
src/console/posix/keyboard.cpp	nowMilliseconds() > outstandingUntil	nowMilliseconds() >= outstandingUntil	posix *Answer*
src/console/posix/keyboard.cpp	queryMilliseconds = 500	queryMilliseconds = 498	posix *Answer*
src/console/posix/keyboard.cpp	queryMilliseconds = 500	queryMilliseconds = 502	posix *Answer*
src/console/posix/keyboard.cpp	keyRestMilliseconds = 50	keyRestMilliseconds = 48	posix *AKeysRest*
src/console/posix/keyboard.cpp	keyRestMilliseconds = 50	keyRestMilliseconds = 52	posix *AKeysRest*
src/console/posix/terminal.cpp	restoreWaitMilliseconds = 1000	restoreWaitMilliseconds = 998	posix *Stalled*
src/console/posix/terminal.cpp	restoreWaitMilliseconds = 1000	restoreWaitMilliseconds = 1002	posix *Stalled*
src/console/posix/terminal_codes.cpp	"\x1b[?7h\x1b[r"	"\x1b[r"	posix TerminalCodes*
src/console/posix/terminal_codes.cpp	"\x1b[?7h\x1b[r"	"\x1b[?7h"	posix TerminalCodes*
src/console/posix/terminal_codes.cpp	putNumber(out, row)	putNumber(out, row - 1)	posix TerminalCodes*
src/console/posix/terminal_codes.cpp	putNumber(out, bottom)	putNumber(out, bottom + 1)	posix TerminalCodes*
src/console/posix/key_decoding.cpp	held & 4	held & 2	posix KeyDecoding*
src/console/posix/streams.cpp	code < 0x80	code <= 0x80	posix TerminalCharacters*
src/console/windows/command_line.cpp	*line == L'"' ? line + 1 : line	line	winpure WindowsCommandLine*
src/console/windows/key_events.cpp	if (alt && !ctrl)	if (alt)	winpure WindowsKeyEvents*
src/console/dos/display.cpp	(equipmentByte() & 0x30) == 0x30	(equipmentByte() & 0x20) == 0x20	ctest ^e2e\.dos_test$
src/console/dos/display.cpp	video(0x0100, 0, display.cursorShape);	video(0x0100, 0, hiddenCursorShape);	ctest ^e2e\.dos_test$
src/console/dos/streams.cpp	(r.dx & 0x80) != 0	(r.dx & 0x80) == 0	ctest ^e2e\.dos_test$
src/console/dos/break_handling.cpp	dosService(0x3301, 0, 0, 0);	(void)0;	ctest ^e2e\.dos_break_test$
src/console/dos/break_handling.cpp	dosService(0x3301, 0, 0, breakState.checking);	(void)0;	ctest ^e2e\.dos_break_test$
src/console/posix/machine.cpp	if (i > 1) tail += ' ';	(void)0;	ctest ^e2e\.argument_test$
src/console/posix/keyboard.cpp	} while (result < 0 && errno == EINTR && milliseconds != 0);	} while (false);	posix *ASignalDuringTheQuery*
src/console/posix/terminal.cpp	    if (fd >= 0 && !inForeground(fd)) return;	    return;	ctest ^e2e\.job_stops_test$
src/console/posix/keyboard.cpp	    terminal::takeKeyboardInForeground();	    (void)0;	ctest ^e2e\.job_control_test$
TABLE
)

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DKRELO_WERROR=OFF >/dev/null || exit 1
fi
cmake --build "$build" -j "$jobs" >/dev/null || { echo "the unchanged tree does not build" >&2; exit 1; }

current=""
kept=$(mktemp)
restore() { [ -n "$current" ] && cat "$kept" >"$current"; current=""; }
trap 'restore; rm -f "$kept"' EXIT
trap 'exit 130' INT TERM

run_check() {
    local kind=$1 what=$2
    case $kind in
        posix | unit | winpure)
            local program=krelo_${kind}_tests
            [ "$kind" = winpure ] && program=krelo_windows_pure_tests
            cmake --build "$build" -j "$jobs" --target "$program" >/dev/null 2>&1 || return 2
            "$build/tests/$program" --gtest_filter="$what" >/dev/null 2>&1
            ;;
        ctest)
            cmake --build "$build" -j "$jobs" >/dev/null 2>&1 || return 2
            ctest --test-dir "$build" -R "$what" >/dev/null 2>&1
            ;;
    esac
}

# A check that fails on the sources as they are proves nothing about a mutant.
declare -A broken=()
while read -r check; do
    run_check ${check%% *} "${check#* }" </dev/null || broken[$check]=1
done < <(cut -f4 <<<"$rows" | sort -u)

printf '| where | change | check | result |\n|---|---|---|---|\n'
while IFS=$'\t' read -r file from to check; do
    [[ "$file	$from	$to" =~ $only ]] || continue
    if [ -n "${broken[$check]:-}" ]; then
        printf '| %s | `%s` | %s | the check fails unchanged |\n' "$file" "$from" "$check"
        continue
    fi
    if [ "$(grep -cF -- "$from" "$file")" != 1 ]; then
        printf '| %s | `%s` | %s | stale: not on exactly one line |\n' "$file" "$from" "$check"
        continue
    fi
    line=$(grep -nF -- "$from" "$file" | cut -d: -f1)
    where=$file:$line
    cat "$file" >"$kept"
    current=$file
    FROM=$from TO=$to LINE=$line python3 - "$file" <<'PY'
import os, sys
path = sys.argv[1]
lines = open(path, encoding="utf-8").read().split("\n")
n = int(os.environ["LINE"]) - 1
lines[n] = lines[n].replace(os.environ["FROM"], os.environ["TO"], 1)
open(path, "w", encoding="utf-8").write("\n".join(lines))
PY
    run_check ${check%% *} "${check#* }" </dev/null
    case $? in
        0) result="**survived**" ;;
        2) result="does not build" ;;
        *) result=caught ;;
    esac
    restore
    printf '| %s | `%s` -> `%s` | %s | %s |\n' "$where" "${from#"${from%%[! ]*}"}" "$to" "$check" "$result"
done <<<"$rows"
# The sources as they were, and the tree built from them again.
cmake --build "$build" -j "$jobs" >/dev/null 2>&1

#!/usr/bin/env bash
# The fatal report of KRELO.COM in DOSBox is DOS's own console output: written with DOS
# 06h where the screen's cursor stood, each cell keeping its attribute, the whole screen
# scrolling at the bottom. The page after each run is compared cell by cell and
# attribute by attribute with the host core's model, started from the page dumped
# before the run; so is the cursor.
#   bash dos_fatal_report_test.sh path/to/build/krelo
set -uo pipefail
# shellcheck source=../dos/dos_lib.sh
source "$(dirname "$0")/../dos/dos_lib.sh" "$1"

# The code location differs between builds and sessions; check_location in dos_test.sh
# looks at it. Here its digits are masked in a page of cells.
mask_page_location() {  # file
    perl -0777 -i -pe 's{(a.t. .a.d.d.r.e.s.s. .)((?:..){9})}
        {my ($at, $cells) = ($1, $2); $at . ($cells =~ s/.(.)/-$1/gsr)}se' "$1"
}

# The page after a run that ends with the fatal report, against the model's page for
# the same tail, screen and cursor as found.
check_report_page() {  # id columns tail [expected-tool-arguments...]
    local id=$1 columns=$2 tail=$3
    shift 3
    local size=$((columns * 25 * 2)) before=$drive/${id}A.BIN after=$drive/${id}B.BIN
    [ -f "$after" ] || { fail "$id: ${id}B.BIN was not written"; return; }
    local row column
    read -r row column _ < <(cursor_of "$before")
    "$expected_tool" --size "$columns" 25 --tail "$tail" --screen "$before" \
        --cursor $((row + 1)) $((column + 1)) "$@" >"$work/$id.expected" 2>"$work/$id.tool"
    head -c "$size" "$after" >"$work/$id.page"
    mask_page_location "$work/$id.expected"
    mask_page_location "$work/$id.page"
    compare "$id" "$work/$id.expected" "$work/$id.page" "$columns"

    check_cursor "$id" "$columns" "$before" "$after"
}

# The layout itself, stated here and not by the model: the page's rows as text (the
# location masked, trailing blanks dropped) and the one attribute every cell has.
check_layout() {  # id attribute-in-hex rows-file [columns]
    local id=$1 attribute=$2 rows=$3
    page_text "$work/$id.page" "${4:-80}" | sed 's/ *$//' >"$work/$id.rows"
    if diff "$rows" "$work/$id.rows" >"$work/$id.diff"; then
        echo "ok   $id layout"
    else
        fail "$id: layout differs (< wanted, > DOSBox)"
        cat "$work/$id.diff"
    fi
    local others
    others=$(od -An -v -tx1 -w2 "$work/$id.page" | awk -v a="$attribute" '$2 != a' | wc -l)
    [ "$others" -eq 0 ] || fail "$id: $others cells not in attribute $attribute"
}

report='Type mismatch in module ZRQKRELO at address ---------'
prompt='Hit any key to return to system'

new_drive vga
for i in $(seq 60); do printf '%s\r\n' "$i"; done >"$drive/LINES.TXT"

# A screen full of a command's lines, the cursor on the bottom row: the report and the
# prompt scroll the whole screen, and the key comes after the prompt emptied the buffer.
bat "TYPE LINES.TXT"
bat "STUFFKEY 2D78 /F"
screen_run F1 "KRELO 3.5%%"
# Three lines on a cleared screen: the report follows them mid-screen.
bat "CLS"
bat "ECHO one"
bat "ECHO two"
bat "ECHO three"
bat "STUFFKEY 2D78 /F"
screen_run F2 "KRELO 3.5%%"
# Without the prompt (input redirected), at the bottom.
bat "TYPE LINES.TXT"
screen_run F3 "KRELO 1E400 < EMPTY.TXT"
# After the clearing: the report on krelo's own grey on blue.
bat "STUFFKEY 2D78 /F"
screen_run F4 "KRELO 0.5"
# 40 columns: the report wraps at the right edge on the bottom row, where the BIOS
# scrolls at once and the model at the next character; the page is the same.
bat "SETMODE 01"
bat "TYPE LINES.TXT"
screen_run F5 "KRELO 3.5%% < EMPTY.TXT"
bat "SETMODE 03"
# What the prompt's key leaves for the program after it: nothing. DOS gives an extended
# key as 0 and keeps its scan code for the next read. Without krelo, F1 stays whole.
bat "STUFFKEY 3B00"
bat "KEYLEFT > LEFT0.TXT"
bat "STUFFKEY 2D78 /F"
bat "KRELO 3.5%%"
bat "KEYLEFT > LEFTX.TXT"
bat "CLS"
bat "STUFFKEY 3B00 /F"
screen_run F6 "KRELO 3.5%%"
bat "KEYLEFT > LEFTF1.TXT"
run_session svga_s3

check_report_page F1 80 " 3.5%"
{ seq 41 60; printf '%s\n' "" "$report" "" "$prompt" ""; } >"$work/F1.want"
check_layout F1 07 "$work/F1.want"
check_status F1 255
check_report_page F2 80 " 3.5%"
{ printf '%s\n' one two three "" "$report" "" "$prompt"; for _ in $(seq 18); do echo; done; } \
    >"$work/F2.want"
check_layout F2 07 "$work/F2.want"
check_status F2 255
check_report_page F3 80 " 1E400" --input ""
{ seq 39 60; printf '%s\n' "" "Overflow${report#Type mismatch}" ""; } >"$work/F3.want"
check_layout F3 07 "$work/F3.want"
check_status F3 255
check_report_page F4 80 " 0.5"
check_status F4 255
check_report_page F5 40 " 3.5%" --input ""
{ seq 40 60; printf '%s\n' "" "${report:0:40}" "${report:40}" ""; } >"$work/F5.want"
check_layout F5 07 "$work/F5.want" 40
check_status F5 255

check_report_page F6 80 " 3.5%"
check_status F6 255
left=("LEFT0 00 3b" "LEFTX" "LEFTF1")
for row in "${left[@]}"; do
    read -r name want <<<"$row"
    got=$(od -An -tx1 "$drive/$name.TXT" 2>/dev/null | xargs)
    if [ -f "$drive/$name.TXT" ] && [ "$got" = "$want" ]; then
        echo "ok   $name keys left: ${want:-none}"
    else
        fail "$name: keys left ${got:-none}, expected ${want:-none}"
    fi
done

[ "$failures" -eq 0 ] || { echo "$failures DOS check(s) failed"; exit 1; }
echo "all DOS fatal report checks passed"

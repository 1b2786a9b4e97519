# Shared by the scripts that dump a real text screen (DOSBox, Wine): reading pages and
# streams, comparing them with the host core's model. The sourcing script gives fail(),
# $work and $expected_tool, and may name the machine that made the dumps in $machine_name.

# ---- Reading dumps and streams ----------------------------------------------------------

# The characters of a page, one line per row of the given width.
page_text() {  # file columns
    LC_ALL=C od -An -v -tu1 -w$(($2 * 2)) "$1" | LC_ALL=C awk '{
        text = ""
        for (i = 1; i <= NF; i += 2) text = text ($i < 32 || $i > 126 ? "?" : sprintf("%c", $i))
        print text
    }'
}

# For reading a difference: each row's characters (196 as "-"), and under them its
# attributes in hexadecimal.
page_listing() {  # file columns
    LC_ALL=C od -An -v -tu1 -w$(($2 * 2)) "$1" | LC_ALL=C awk '{
        text = ""; attributes = ""
        for (i = 1; i <= NF; i += 2) {
            text = text ($i == 196 ? "-" : $i < 32 || $i > 126 ? "?" : sprintf("%c", $i))
            attributes = attributes sprintf("%02x", $(i + 1))
        }
        printf "%2d |%s|\n   %s\n", NR, text, attributes
    }'
}

# The counts of the entries in a text, in order; an entry may be split over two lines.
counts_in() {
    LC_ALL=C tr -d '\r\n' | LC_ALL=C grep -ao '#[ %0-9]* = *[%0-9,]*' |
        sed 's/.*= *//; s/[%,]//g' | tr '\n' ' '
}

# ---- Comparisons ----------------------------------------------------------------------

compare() {  # name expected actual columns (0 for a stream)
    local name=$1 expected=$2 actual=$3 columns=$4
    if [ ! -f "$actual" ]; then
        fail "$name: $(basename "$actual") was not written"
    elif cmp -s "$expected" "$actual"; then
        echo "ok   $name"
    else
        fail "$name: expected (<) and ${machine_name:-DOSBox} (>) differ"
        if [ "$columns" -gt 0 ]; then
            diff <(page_listing "$expected" "$columns") <(page_listing "$actual" "$columns")
        else
            diff <(od -An -c "$expected") <(od -An -c "$actual")
        fi
    fi
}

# The model's page or stream for the counts a run printed. A run that printed no entry
# where the model expects some leaves the tool short of counts; it fails then.
model() {  # name counts expected-tool-arguments...
    local name=$1 counts=$2
    shift 2
    # shellcheck disable=SC2086
    "$expected_tool" "$@" $counts >"$work/$name.expected" 2>"$work/$name.tool" && return
    fail "$name: no model for the counts \"$counts\": $(tail -1 "$work/$name.tool")"
    return 1
}

# The code location of a fatal report differs from the model's: left out of a comparison.
mask_location() { LC_ALL=C sed 's/ at address [0-9A-F]\{4\}:[0-9A-F]\{4\}/ at address -/'; }

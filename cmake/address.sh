#!/usr/bin/env bash
# Where users report bugs, from the one place it is set: CMakeLists.txt's
# project(... HOMEPAGE_URL "...") and set(KRELO_CONTACT "..."). Both stay empty until a
# release for publishing sets them; every text that names them says "where you got
# krelo", which this makes the address once one is given.
#   bash cmake/address.sh homepage | contact   the setting, empty when unset
#   bash cmake/address.sh fill [IN [OUT]]      the text with the address in place of
#                                              "where you got krelo" (stdin, stdout)
# KRELO_SOURCE: the tree whose CMakeLists.txt is read (this script's own by default).
set -euo pipefail

source_dir=${KRELO_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
lists=$source_dir/CMakeLists.txt
[ -f "$lists" ] || { echo "address.sh: no $lists" >&2; exit 1; }

homepage=$(sed -n 's/^project(krelo .*HOMEPAGE_URL "\([^"]*\)".*/\1/p' "$lists")
contact=$(sed -n 's/^set(KRELO_CONTACT "\([^"]*\)".*/\1/p' "$lists")
grep -q '^project(krelo .*HOMEPAGE_URL "' "$lists" ||
    { echo "address.sh: no HOMEPAGE_URL in the project() line of $lists" >&2; exit 1; }
grep -q '^set(KRELO_CONTACT "' "$lists" || { echo "address.sh: no KRELO_CONTACT in $lists" >&2; exit 1; }

case ${1:-} in
homepage) echo "$homepage" ;;
contact) echo "$contact" ;;
fill)
    place="where you got krelo"
    if [ -n "$homepage" ] && [ -n "$contact" ]; then
        place="at $homepage or to $contact"
    elif [ -n "$homepage" ]; then
        place="at $homepage"
    elif [ -n "$contact" ]; then
        place="to $contact"
    fi
    # awk's index, not sed, and the text through the environment, not -v (which reads
    # backslashes as escapes): an address may hold any character.
    PLACE=$place awk -v from="where you got krelo" 'BEGIN { to = ENVIRON["PLACE"] } {
        line = $0; out = ""
        while ((i = index(line, from)) > 0) {
            out = out substr(line, 1, i - 1) to
            line = substr(line, i + length(from))
        }
        print out line
    }' "${2:-/dev/stdin}" >"${3:-/dev/stdout}"
    ;;
*) echo "usage: address.sh homepage|contact|fill [IN [OUT]]" >&2; exit 2 ;;
esac

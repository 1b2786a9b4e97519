#!/usr/bin/env bash
# What the documents promise about the tree and the release files, where a script can
# tell: the DOS test helpers are all listed and described, the Linux archives' README
# links only to files those archives hold, and the project's address reaches every text
# that tells users where bugs go, once CMakeLists.txt sets it.
# Usage: check_docs.sh SOURCE_DIR
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "${1:?usage: check_docs.sh SOURCE_DIR}" && pwd)
# shellcheck source=../failures.sh
source "$source_dir/tests/failures.sh"

# ---- The DOS test helpers
# ARCHITECTURE.md's line for tests/dos names each of its files.
listed=$(grep -E '^tests/dos/ ' "$source_dir/doc/ARCHITECTURE.md" || true)
[ -n "$listed" ] || fail "ARCHITECTURE.md has no line for tests/dos/"
for file in "$source_dir"/tests/dos/*; do
    name=$(basename "$file")
    grep -qF -- "$name" <<<"$listed" || fail "ARCHITECTURE.md's tests/dos/ line leaves out $name"
done
# HACKING.md describes every DOS program the build makes.
programs=$(grep -oE '\$\(OUT\)/[A-Z0-9]+\.COM' "$source_dir/src/console/dos/dos.mk" | sed 's|.*/||' | sort -u)
[ -n "$programs" ] || fail "no .COM program found in src/console/dos/dos.mk"
for program in $programs; do
    grep -qE "\\b${program%.COM}(\\.COM)?\\b" "$source_dir/doc/HACKING.md" ||
        fail "HACKING.md says nothing of $program"
done

# ---- The Linux archives' README
# Its relative links name files of the archive (the files release.sh packs).
archive_files="krelo krelo.1 README.md LICENSE CHANGELOG.md"
readme=$source_dir/doc/README.linux.md
while IFS= read -r target; do
    grep -qw -- "$target" <<<"$archive_files" || fail "README.linux.md links to $target, which no Linux archive holds"
done < <(grep -oE '\]\([^)#:]+\)' "$readme" | sed 's/^](//; s/)$//' | sort -u)
grep -q '@KRELO_VERSION@' "$readme" || fail "README.linux.md does not take the version from the release"
grep -q 'where you got krelo' "$readme" || fail "README.linux.md does not say where bugs go"

# ---- The project's address
# Every text that says where bugs go says it in the words the fill replaces.
for text in README.md doc/krelo.1 doc/README.linux.md cmake/release/windows.sh cmake/release/dos.sh; do
    grep -q 'where you got krelo' "$source_dir/$text" || fail "$text does not say 'where you got krelo'"
done
# With the settings given, the fill names them and leaves no "where you got krelo"; with
# neither, it changes nothing.
mkdir -p "$work/cmake"
cp "$source_dir/cmake/address.sh" "$work/cmake/"
url='https://example.org/krelo?a=1&b=\1|x'
contact='The krelo developers <krelo@example.org>'
# address.sh fill, on a tree whose CMakeLists.txt has these settings.
filled() {  # homepage contact file
    sed "s|^\\(project(krelo .*HOMEPAGE_URL \\)\"[^\"]*\"|\\1\"$1\"|; s|^set(KRELO_CONTACT \"[^\"]*\")|set(KRELO_CONTACT \"$2\")|" \
        "$source_dir/CMakeLists.txt" >"$work/CMakeLists.txt"
    [ "$(KRELO_SOURCE=$work bash "$work/cmake/address.sh" homepage)" = "$1" ] || fail "homepage not read back as $1"
    [ "$(KRELO_SOURCE=$work bash "$work/cmake/address.sh" contact)" = "$2" ] || fail "contact not read back as $2"
    KRELO_SOURCE=$work bash "$work/cmake/address.sh" fill "$3"
}
url_sed=${url//\\/\\\\}
url_sed=${url_sed//&/\\&}
url_sed=${url_sed//|/\\|}
contact_sed=${contact//&/\\&}
for text in README.md doc/krelo.1 doc/README.linux.md; do
    file=$source_dir/$text
    out=$(filled "$url_sed" "$contact_sed" "$file")
    grep -qF "at $url or to $contact" <<<"$out" || fail "$text filled does not name both the address and the contact"
    ! grep -q 'where you got krelo' <<<"$out" || fail "$text filled still says 'where you got krelo'"
    out=$(filled "$url_sed" "" "$file")
    grep -qF "at $url," <<<"$out" || fail "$text filled with the address alone does not name it"
    out=$(filled "" "$contact_sed" "$file")
    grep -qF "to $contact," <<<"$out" || fail "$text filled with the contact alone does not name it"
    filled "" "" "$file" | cmp -s - "$file" || fail "$text filled with no settings is not itself"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "ok: the DOS helpers documented, the archive README's links, the project's address"

# Sourced by the test scripts: what a test does when a tool it needs is missing. Outside
# CI it is skipped (status 77, which ctest reports as skipped). In CI (CI=true) it fails,
# so that a missing install step cannot hide behind a skip.

# missing_tool PACKAGE WHAT...: ends the test; WHAT says what is missing and what was not
# done, PACKAGE what to install.
missing_tool() {
    local package=$1
    shift
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $* (a missing tool fails under CI=true: apt-get install $package)"
        exit 1
    fi
    echo "SKIPPED: $* (apt-get install $package)"
    exit 77
}

# skip_unless COMMAND[:PACKAGE]...: each COMMAND can be run, or the test ends as above.
# PACKAGE defaults to COMMAND.
skip_unless() {
    local entry
    for entry in "$@"; do
        command -v "${entry%%:*}" >/dev/null 2>&1 ||
            missing_tool "${entry#*:}" "${entry%%:*} is not installed"
    done
}

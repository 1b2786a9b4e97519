# Sourced by the test scripts that go on past a failure and report them all at the end:
# a work folder of their own, removed on exit, and fail, which counts one failure.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

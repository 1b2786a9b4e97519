# A static PIE is loaded at a new address in every run and has no loader to ask for its
# base: the fatal report's code location is still the same from run to run.
source "$(dirname "$0")/lib.sh"

STATIC=$BUILD_DIR/tests/krelo_static_pie
[ -x "$STATIC" ] || fail "$STATIC is missing"
file -L "$STATIC" | grep -q 'static-pie linked' || fail "$STATIC is not a static PIE: $(file -L "$STATIC")"
[ "$(cat /proc/sys/kernel/randomize_va_space)" != 0 ] || fail "address space randomisation is off"

location() {
    local got=0
    setsid -w "${RUN_KRELO[@]:0:${#RUN_KRELO[@]}-1}" "$STATIC" 3.5% </dev/null >"$WORK/out" || got=$?
    [ "$got" = 255 ] || fail "krelo 3.5%: status $got, want 255"
    tr -d '\r' <"$WORK/out" | sed -n 's/^Type mismatch in module ZRQKRELO at address \([0-9A-F]\{4\}:[0-9A-F]\{4\}\) *$/\1/p'
}
first=$(location)
[ -n "$first" ] || fail "no fatal report: $(od -c "$WORK/out" | tail -5)"
for run in 2 3 4; do
    [ "$(location)" = "$first" ] || fail "run $run: location $(location), the first run's $first"
done
pass "static PIE: the same code location $first in four runs"

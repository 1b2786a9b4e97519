# Shared by the Windows scripts: a Wine prefix and a new folder $work for this run; at
# exit the folder is removed (after wine_before_exit, when the script defines it). Under
# ctest the prefix, its server and an X display are the fixture's (wine_shared.sh, named
# by KRELO_WINE_SHARED), shared with the other scripts and left running; alone, a script
# makes a private prefix, which its own server serves until the exit.
# KRELO_KEEP=PATH keeps a copy of the folder, in PATH-PID, for a look at a failed run.

work=$(mktemp -d)
wine_shared=
if [ -n "${KRELO_WINE_SHARED:-}" ] && [ -f "$KRELO_WINE_SHARED/ready" ]; then
    wine_shared=$KRELO_WINE_SHARED
fi
export WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
wine_cleanup() {
    if declare -F wine_before_exit >/dev/null; then wine_before_exit; fi
    [ -n "$wine_shared" ] || wineserver -k >/dev/null 2>&1
    [ -z "${KRELO_KEEP:-}" ] || cp -r "$work" "$KRELO_KEEP-$$"; rm -rf "$work"
}
trap wine_cleanup EXIT
if [ -n "$wine_shared" ]; then
    export WINEPREFIX=$wine_shared/prefix HOME=$wine_shared/home
    # For the Explorer runs alone: the console runs keep to their terminals.
    wine_display=$(cat "$wine_shared/display" 2>/dev/null)
else
    export WINEPREFIX=$work/prefix HOME=$work/home
    mkdir -p "$WINEPREFIX" "$HOME"
    # A persistent server first: the prefix is made once (some seconds), then each start is fast.
    wineserver -p
    if ! wineboot -i >"$work/wineboot.log" 2>&1; then
        echo "FAIL: wineboot -i"
        cat "$work/wineboot.log"
        exit 1
    fi
fi

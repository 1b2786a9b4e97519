# Shared by the Windows scripts: a private Wine prefix, made once, in a new folder $work;
# at exit Wine's server is stopped and the folder removed (after wine_before_exit, when
# the script defines it). No X display is needed.

work=$(mktemp -d)
export WINEDEBUG=-all WINEPREFIX=$work/prefix HOME=$work/home LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
wine_cleanup() {
    if declare -F wine_before_exit >/dev/null; then wine_before_exit; fi
    wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap wine_cleanup EXIT
mkdir -p "$WINEPREFIX" "$HOME"
# A persistent server first: the prefix is made once (some seconds), then each start is fast.
wineserver -p
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
    echo "FAIL: wineboot -i"
    cat "$work/wineboot.log"
    exit 1
fi

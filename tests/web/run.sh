#!/usr/bin/env bash
# krelo's web page end to end in one engine (web_test.cjs says what is checked):
#   bash tests/web/run.sh --engine chromium|firefox|webkit --page path/to/krelo.html \
#       --model path/to/krelo_expected_screen [--only CASE,...] [--keep DIR]
# The page may also come from KRELO_WEB_PAGE. The node modules are taken from
# KRELO_WEB_MODULES (a folder that install.sh filled), else installed into web-tests/
# beside the page.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../missing_tool.sh
source "$here/../missing_tool.sh"

engine= page=${KRELO_WEB_PAGE:-}
args=("$@")
for ((i = 0; i < $#; i++)); do
    case ${args[$i]} in
    --engine) engine=${args[$((i + 1))]} ;;
    --page) page=${args[$((i + 1))]} ;;
    esac
done
[ -n "$engine" ] && [ -n "$page" ] || { echo "usage: $0 --engine ENGINE --page krelo.html --model TOOL" >&2; exit 2; }

skip_unless node:nodejs
case $engine in
chromium) skip_unless chromium ;;
firefox) skip_unless firefox-esr ;;
webkit)
    skip_unless WebKitWebDriver:webkit2gtk-driver Xvfb:xvfb
    minibrowser=${KRELO_MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}
    [ -x "$minibrowser" ] || missing_tool webkit2gtk-driver "$minibrowser is not installed"
    ;;
esac
[ -f "$page" ] || missing_tool emscripten "the page $page was not built (make web)"

modules=${KRELO_WEB_MODULES:-$(dirname "$(realpath "$page")")/web-tests}
[ -d "$modules/node_modules/puppeteer-core" ] || bash "$here/install.sh" "$modules"
export NODE_PATH=$modules/node_modules
exec node "$here/web_test.cjs" "$@"

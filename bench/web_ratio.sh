#!/usr/bin/env bash
# krelo.html's count against the bare loop of the same unit with the same clock, as
# WebAssembly (bench-web.html), alternating in one browser session: headless Chromium
# (Debian's chromium) by default; Firefox or WebKit through the web tests' driver, whose
# node modules (tests/web/install.sh) KRELO_WEB_MODULES names. The last line is the
# ratio (1.00: krelo's count step costs no more than the unit itself). A measurement,
# not a test.
#   bench/web_ratio.sh [SECONDS] [ROUNDS] [chromium|firefox|webkit]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
engine=${3:-chromium}
if [ "$engine" = chromium ]; then
    command -v chromium >/dev/null || { echo "chromium is not installed" >&2; exit 1; }
else
    modules=${KRELO_WEB_MODULES:-$repo/build/web-tests}/node_modules
    [ -d "$modules/puppeteer-core" ] ||
        { echo "no puppeteer-core in $modules: bash tests/web/install.sh build/web-tests" >&2; exit 1; }
    export NODE_PATH=$modules${NODE_PATH:+:$NODE_PATH}
fi
make -s -C "$repo" web >/dev/null
exec node "$repo/bench/web/ratio.mjs" "$repo/build-web" "${1:-8}" "${2:-3}" "$engine"

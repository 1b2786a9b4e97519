#!/usr/bin/env bash
# krelo.html's count against the bare loop of the same unit with the same clock, as
# WebAssembly (bench-web.html), alternating in one headless Chromium session (Debian's
# chromium). The last line is the ratio (1.00: krelo's count step costs no more than the
# unit itself). A measurement, not a test.
#   bench/web_ratio.sh [SECONDS] [ROUNDS]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
command -v chromium >/dev/null || { echo "chromium is not installed" >&2; exit 1; }
make -s -C "$repo" web >/dev/null
# node's own WebSocket: built in from node 22, behind a flag in node 20 and 21.
flags=()
node -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' 2>/dev/null ||
    flags=(--experimental-websocket)
exec node "${flags[@]}" "$repo/bench/web/ratio.mjs" "$repo/build-web" "${1:-8}" "${2:-3}"

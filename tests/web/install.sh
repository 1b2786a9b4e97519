#!/usr/bin/env bash
# The web tests' node modules (puppeteer-core, pinned by package-lock.json) in DIR:
# `npm ci` there, once; again only when the lock file changed. No browser is downloaded:
# the tests drive Debian's.
#   bash tests/web/install.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: $0 DIR}
# shellcheck source=../missing_tool.sh
source "$here/../missing_tool.sh"
skip_unless node:nodejs npm
mkdir -p "$dir"
if cmp -s "$here/package-lock.json" "$dir/package-lock.json" && [ -d "$dir/node_modules/puppeteer-core" ]; then
    exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
cd "$dir"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error

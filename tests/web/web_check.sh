#!/usr/bin/env bash
# The web page's tests in headless Chromium: web_check.sh LMR SOURCE_DIR.
# Exit 77 (skipped), with the reason, where the page was not built or the
# browser or its driver is missing; `./build.sh test` installs and builds
# them first.
set -u
lmr=$1
source=$2
site=$source/build-web/site
skip() {
  echo "web_check skipped: $*"
  exit 77
}
[ -f "$site/lumora.wasm" ] || skip "no page in $site (emscripten missing: ./build.sh web)"
command -v node >/dev/null || skip "no node"
[ -n "${LMR_CHROMIUM:-}" ] || command -v chromium >/dev/null || skip "no chromium on PATH"
[ -d "$source/tests/web/node_modules/puppeteer-core" ] ||
  skip "no puppeteer-core (cd tests/web && npm ci)"
cd "$source/tests/web" || exit 1
LMR_BINARY=$lmr LMR_SOURCE_DIR=$source LMR_SITE=$site exec node --test --test-reporter=tap web_test.mjs

#!/usr/bin/env bash
# Builds the web preset (and the native replay) and runs the browser tests in Debian's chromium (node's test runner):
#   bash tests/web/run.sh                      every test
#   bash tests/web/run.sh replay.test.js       one file of them
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source tools/deps.sh
busker_deps

jobs="${BUSKER_JOBS:-$(nproc)}"
cmake --preset web </dev/null
cmake --build --preset web -j "$jobs" </dev/null
cmake --build --preset web --target busker-replay -j "$jobs" </dev/null
# The native side of the replay test (replay.test.js), beside the release build that CI has made.
cmake --preset release </dev/null >/dev/null
cmake --build --preset release --target busker-replay -j "$jobs" </dev/null

cd tests/web
# Debian's nodejs (which emscripten brings) comes without npm; a machine with npm keeps its own.
if ! command -v npm >/dev/null 2>&1; then
  BUSKER_PACKAGES=(npm)
  busker_deps
fi
# playwright-core only: it brings no browser of its own; the tests use /usr/bin/chromium.
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund </dev/null
fi
export BUSKER_PAGE_DIR="$PWD/../../build/web/page"
# Names of test files (replay.test.js) run those alone; none runs them all.
exec node --test --test-reporter=spec "$@" </dev/null

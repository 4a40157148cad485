#!/usr/bin/env bash
# Builds the release preset and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

jobs="${BUSKER_JOBS:-$(nproc)}"
cmake --preset release </dev/null
cmake --build --preset release -j "$jobs" </dev/null
ctest --preset release -j "$jobs" --no-tests=error </dev/null

#!/usr/bin/env bash
# Builds the release preset and makes the Debian package: build/release/package/busker_VERSION_ARCH.deb
# (the game, busker-window, busker-sim, the desktop entry and icon, the notices).
#   bash tools/package.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

jobs="${BUSKER_JOBS:-$(nproc)}"
cmake --preset release </dev/null >/dev/null
cmake --build --preset release -j "$jobs" </dev/null
(cd build/release && cpack -G DEB </dev/null >/dev/null)
ls build/release/package/busker_*.deb

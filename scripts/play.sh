#!/usr/bin/env bash
# Builds the release preset and starts the game; arguments go to the game.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/deps.sh
busker_deps

jobs="${BUSKER_JOBS:-$(nproc)}"
cmake --preset release >/dev/null </dev/null
cmake --build --preset release -j "$jobs" </dev/null
if [ ! -x build/release/busker ]; then
  echo "play: build/release/busker is not built yet (no Apps/busker.cpp in this tree)" >&2
  exit 1
fi
exec build/release/busker "$@"

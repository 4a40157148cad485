#!/usr/bin/env bash
# Builds the release preset and starts the game; arguments go to the game.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

# --- web mode: bash tools/play.sh --web [PORT] builds the page and serves it on this machine ---
if [ "${1:-}" = "--web" ]; then
  port="${2:-${BUSKER_WEB_PORT:-8080}}"
  cmake --preset web >/dev/null </dev/null
  cmake --build --preset web -j "${BUSKER_JOBS:-$(nproc)}" </dev/null
  echo "play: Busker is at http://127.0.0.1:${port}/ (Ctrl-C stops the server)"
  # The compressed copies with their Content-Encoding, as a static host serves them.
  exec /usr/bin/python3 tools/serve-web.py --port "$port" --bind 127.0.0.1 --directory build/web/page
fi
# --- end of web mode ---

jobs="${BUSKER_JOBS:-$(nproc)}"
cmake --preset release >/dev/null </dev/null
cmake --build --preset release -j "$jobs" </dev/null
if [ ! -x build/release/busker ]; then
  echo "play: build/release/busker is not built yet (no Apps/busker.cpp in this tree)" >&2
  exit 1
fi
exec build/release/busker "$@"

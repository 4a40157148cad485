#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
# Run it (bash tools/deps.sh) or source it and call busker_deps.

# One package a line; append what your part needs.
BUSKER_PACKAGES=(
  cmake
  ninja-build
  g++
  pkg-config
  libgtest-dev
  googletest
  libbenchmark-dev
  libsqlite3-dev
  libcurl4-openssl-dev
  libcpp-httplib-dev
  nlohmann-json3-dev
  libcli11-dev
  libsdl2-dev
  libgles-dev
  libegl-dev
  libstb-dev
  fonts-dejavu-core
  xvfb
  xdotool
  valgrind
  emscripten
  chromium
  python3-fonttools
  python3-brotli
  zopfli
  clang
  clang-format
  clang-tidy
  libclang-rt-14-dev
)

busker_deps() {
  local missing=() pkg
  for pkg in "${BUSKER_PACKAGES[@]}"; do
    # A removed package leaves its config files behind and still answers dpkg -s.
    if ! dpkg -s "$pkg" 2>/dev/null | grep -q '^Status: install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "deps: installing ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo -n)
    else
      echo "deps: missing packages and not root: ${missing[*]}" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update </dev/null || return 1
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null || return 1
}

# Run directly rather than sourced: install now.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  busker_deps
fi

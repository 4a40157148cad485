#!/usr/bin/env bash
# Builds the page and packs it for a static host: build/busker-web-VERSION.tar.gz holds one folder,
# busker-web/, with every file and its .gz and .br copies, ready to be unpacked into the web root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

cmake --preset web >/dev/null </dev/null
cmake --build --preset web -j "${BUSKER_JOBS:-$(nproc)}" </dev/null
version="$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt | head -n 1)"
out="build/busker-web-${version:-dev}.tar.gz"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cp -a build/web/page "$stage/busker-web"
# The same bytes for the same build: fixed owners, order and times.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime='@0' -C "$stage" -czf "$out" busker-web
echo "package-web: $out ($(du -h "$out" | cut -f1)); unpack it where the host serves files"

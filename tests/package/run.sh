#!/usr/bin/env bash
# The .deb as a user gets it: unpacked into a scratch root (dpkg -x), it holds the programs, the data,
# the desktop entry, the icon and the notices; the installed busker runs headless from its own share/
# folder; and THIRD_PARTY.md names every library the programs link and every font the page carries.
#   bash tests/package/run.sh        (after tools/test.sh; the page is checked when build/web/page exists)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

deb="$(bash tools/package.sh | tail -1)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

dpkg -c "$deb" > "$root/listing"
for f in usr/bin/busker usr/bin/busker-window usr/bin/busker-sim usr/share/busker/assets/StaticData.json \
         usr/share/busker/baked/Sounds.effects usr/share/applications/busker.desktop \
         usr/share/icons/hicolor/256x256/apps/busker.png usr/share/doc/busker/LICENSE \
         usr/share/doc/busker/THIRD_PARTY.md; do
    grep -q " \./$f\$" "$root/listing" || fail "$f is not in $deb"
done
dpkg -x "$deb" "$root/fs"
bin="$root/fs/usr/bin"

version="$(sed -n 's/^project(busker VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ "$("$bin/busker" --version)" = "busker $version" ] || fail "busker --version is not $version"
[ "$("$bin/busker-sim" --version)" = "busker-sim $version" ] || fail "busker-sim --version is not $version"

state="$(printf 'run 5\nstate\n' | "$bin/busker" --headless --data-dir "$root/data" 2>/dev/null)"
[[ "$state" == *'"level":0'* ]] || fail "the installed busker did not play: $state"
# It reads the installed data, not the tree it was built from.
echo '{' > "$root/fs/usr/share/busker/assets/StaticData.json"
if out="$(echo state | "$bin/busker" --headless --data-dir "$root/data2" 2>&1)"; then
    fail "a broken installed StaticData.json went unnoticed"
fi
[[ "$out" == *"$root/fs/usr/share/busker/assets"* ]] || fail "the installed busker did not read its own data: $out"

# Every library the programs link is named in the notices.
for lib in $(for b in busker busker-window busker-sim; do objdump -p "$bin/$b" | awk '/NEEDED/{print $2}'; done | sort -u); do
    grep -q "lib: .*\b$lib\b" THIRD_PARTY.md || fail "THIRD_PARTY.md does not name $lib, which the programs link"
done
grep -q 'lib: libcurl.so.4' THIRD_PARTY.md || fail "THIRD_PARTY.md does not name libcurl, opened at run time"

# Every font the page carries is named too, and the page's folder holds the notices.
page=build/web/page
if [ -f "$page/busker.js" ]; then
    for font in $(grep -o '"filename": *"/fonts/[^"]*"' "$page/busker.js" | sed 's/.*"\/\(fonts\/[^"]*\)"/\1/' | sort -u); do
        grep -q "page: $font" THIRD_PARTY.md || fail "THIRD_PARTY.md does not name $font, which the page carries"
    done
    for f in LICENSE THIRD_PARTY.md; do [ -f "$page/$f" ] || fail "the page's folder has no $f"; done
fi
echo "package: $deb holds the game, runs from a scratch root, and its notices name what it ships"

#!/usr/bin/env bash
# Photographs the game for docs/: each script of docs/shots at each screen size, into OUTDIR.
#   bash tools/shots.sh OUTDIR [SIZE...]     (sizes default to 540x960 1080x2340 1440x1920 1280x720)
# A script's "tap X Y" with X and Y at most 1 is a place on the screen as fractions of its width and
# height, so one script serves every size.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out="$1"
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(540x960 1080x2340 1440x1920 1280x720)
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for script in docs/shots/*.txt; do
  name="$(basename "$script" .txt)"
  for size in "${sizes[@]}"; do
    awk -v w="${size%x*}" -v h="${size#*x}" \
      '$1 == "tap" && $2 <= 1 && $3 <= 1 { printf "tap %d %d\n", $2 * w, $3 * h; next } { print }' \
      "$script" >"$work/script.txt"
    rm -rf "$work/data"
    # One script gone stale (a control moved, a timing changed) costs its own pictures, not the rest.
    if ! SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" bash tools/play.sh --data-dir "$work/data" --seed 5 \
      --screen "$size" --screenshot "$out/$name-$size.png" --after 0 --script "$work/script.txt" >/dev/null; then
      failed+=("$name-$size")
    fi
  done
done
echo "shots: $(ls "$out" | wc -l) pictures in $out"
if [ ${#failed[@]} -gt 0 ]; then
  echo "shots: no picture for ${failed[*]}" >&2
  exit 1
fi

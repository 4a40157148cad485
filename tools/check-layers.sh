#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own. From the bottom: Engine, Scripts (the
# game's code), Content (the designers' side), Host (what only the targets use); Render draws and knows
# only the Engine. Targets, Apps, tests and bench may include anything.
# bash tools/check-layers.sh [ROOT]   (ROOT: another checkout, default this one)
set -euo pipefail
root="${1:-$(dirname "${BASH_SOURCE[0]}")/..}"
cd "$root"

declare -A may=(
  [Engine]="Engine"
  [Scripts]="Engine Scripts"
  [Content]="Engine Scripts Content"
  [Host]="Engine Scripts Content Host"
  [Render]="Engine Render"
)

failed=0
for layer in Engine Scripts Content Host Render; do
  [ -d "$layer" ] || continue
  while IFS= read -r -d '' file; do
    dir="$(dirname "$file")"
    while IFS=: read -r line text; do
      [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"<])([^\">]*) ]] || continue
      target="${BASH_REMATCH[2]}"
      # Where the compiler finds it: beside the file first for "...", else from the root.
      if [ "${BASH_REMATCH[1]}" = '"' ] && [ -e "$dir/$target" ]; then
        path="$dir/$target"
      else
        path="$target"
      fi
      if [[ "$path" == *..* || "$path" == ./* ]]; then
        path="$(realpath -m --relative-to=. "$path")"
      fi
      top="${path%%/*}"
      # System and library headers (<vector>, <nlohmann/json.hpp>) are no layer of ours.
      if [ "$top" = "$path" ] || [ ! -d "$top" ] || [ ! -e "$path" ]; then
        continue
      fi
      case " ${may[$layer]} " in
        *" $top "*) ;;
        *)
          echo "check-layers: ${file#./}:$line includes $path; $layer may include only ${may[$layer]}" >&2
          failed=1
          ;;
      esac
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) -print0)
done
if [ "$failed" = 0 ]; then
  echo "check-layers: every include points down"
fi
exit "$failed"

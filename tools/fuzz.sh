#!/usr/bin/env bash
# Builds the libFuzzer targets in tests/fuzz (the sanitize preset: clang, ASan + UBSan) and runs each for
# a fixed number of cases from its seed corpus: the same cases on every run, quick enough for CI.
#   bash tools/fuzz.sh            # every target, FUZZ_RUNS cases each (default 30000)
#   bash tools/fuzz.sh save 0     # one target until stopped (save, save_code, config, driver)
#   bash tools/fuzz.sh driver     # the driver's lines against a running game
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

# Each target's program and its options; the driver's cases run a whole headless game with a budget of
# frames, so they are shorter and may take longer.
declare -A PROGRAM=([save]=save_fuzz [save_code]=save_code_fuzz [config]=config_fuzz [driver]=driver_line_fuzz)
declare -A OPTIONS=([save]="-max_len=4096 -timeout=10" [save_code]="-max_len=4096 -timeout=10"
  [config]="-max_len=4096 -timeout=10" [driver]="-max_len=256 -timeout=30")
only="${1:-}"
runs="${2:-${FUZZ_RUNS:-30000}}"
names=(save_code save config driver)
if [ -n "$only" ]; then
  [ -n "${PROGRAM[$only]:-}" ] || { echo "fuzz: no target $only (${names[*]})" >&2; exit 2; }
  names=("$only")
fi
targets=()
for name in "${names[@]}"; do targets+=("${PROGRAM[$name]}"); done

jobs="${BUSKER_JOBS:-$(nproc)}"
cmake --preset sanitize </dev/null
cmake --build --preset sanitize -j "$jobs" --target "${targets[@]}" </dev/null
out=build/fuzz
mkdir -p "$out"
for name in "${names[@]}"; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  scratch="$out/${name}_corpus"
  rm -rf "$scratch" && mkdir -p "$scratch"
  # shellcheck disable=SC2206
  args=(-seed=1 ${OPTIONS[$name]} "$scratch" "tests/fuzz/${name}_corpus")
  [ "$runs" != 0 ] && args=(-runs="$runs" "${args[@]}")
  echo "fuzz: $name"
  "build/sanitize/tests/fuzz/${PROGRAM[$name]}" "${args[@]}"
done

#!/usr/bin/env bash
# Builds the libFuzzer targets in tests/fuzz with clang and runs each for a fixed number of cases
# from its seed corpus: the same cases on every run, quick enough for CI.
#   bash tools/fuzz.sh            # every target, FUZZ_RUNS cases each (default 30000)
#   bash tools/fuzz.sh save 0     # one target until stopped (save, save_code, config, driver)
#   bash tools/fuzz.sh driver     # the driver's lines against a running game
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

# Each target: its sources beside tests/fuzz/NAME_fuzz.cpp.
declare -A SOURCES=(
  [save]="Scripts/Data/SaveData.cpp Scripts/Data/SaveWriter.cpp"
  [save_code]="Scripts/Data/SaveCode.cpp Scripts/Data/StaticData.cpp Scripts/Data/SaveData.cpp Scripts/Data/SaveWriter.cpp Scripts/Data/ProgressData.cpp
    Scripts/Data/Progression.cpp Engine/Version.cpp Engine/ExactMath.cpp"
  [config]="Scripts/Data/StaticData.cpp Scripts/Data/SaveData.cpp Scripts/Data/SaveWriter.cpp"
)

out=build/fuzz
mkdir -p "$out"
only="${1:-}"
runs="${2:-${FUZZ_RUNS:-30000}}"
for name in "${!SOURCES[@]}"; do
  [ -n "$only" ] && [ "$only" != "$name" ] && continue
  # shellcheck disable=SC2086
  clang++ -std=c++20 -O1 -g -I. -DBUSKER_VERSION=\"0.0.0\" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "tests/fuzz/${name}_fuzz.cpp" ${SOURCES[$name]} -o "$out/${name}_fuzz"
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  scratch="$out/${name}_corpus"
  rm -rf "$scratch" && mkdir -p "$scratch"
  args=(-seed=1 -max_len=4096 -timeout=10 "$scratch" "tests/fuzz/${name}_corpus")
  [ "$runs" != 0 ] && args=(-runs="$runs" "${args[@]}")
  echo "fuzz: $name"
  "$out/${name}_fuzz" "${args[@]}"
done

# The driver's lines run against a whole headless game, so that target is built from the project's
# libraries with the fuzz preset (tests/fuzz/CMakeLists.txt); each case has a budget of frames.
if [ -z "$only" ] || [ "$only" = driver ]; then
  jobs="${BUSKER_JOBS:-$(nproc)}"
  cmake --preset fuzz </dev/null
  cmake --build --preset fuzz -j "$jobs" --target driver_line_fuzz </dev/null
  scratch="$out/driver_corpus"
  rm -rf "$scratch" && mkdir -p "$scratch"
  args=(-seed=1 -max_len=256 -timeout=30 "$scratch" tests/fuzz/driver_corpus)
  [ "$runs" != 0 ] && args=(-runs="$runs" "${args[@]}")
  echo "fuzz: driver"
  build/fuzz-game/tests/fuzz/driver_line_fuzz "${args[@]}"
fi

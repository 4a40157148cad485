#!/usr/bin/env bash
# clang-tidy with .clang-tidy's checks over the native game's own sources (Engine, Scripts, Host and the
# native targets), against the release build's compile commands. Fails on any finding.
#   bash tools/tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

[ -f build/release/compile_commands.json ] || cmake --preset release </dev/null >/dev/null
# clang-tidy reads g++'s command lines; the options of g++ alone would stop it, so they go.
mkdir -p build/tidy
python3 - <<'PY'
import json, re
gcc_only = re.compile(r"-fvect-cost-model=\S*")
commands = json.load(open("build/release/compile_commands.json"))
for c in commands:
    c["command"] = gcc_only.sub("", c["command"])
json.dump(commands, open("build/tidy/compile_commands.json", "w"))
PY
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files 'Engine/*.cpp' 'Scripts/*.cpp' 'Host/*.cpp' 'Targets/*.cpp' |
        grep -v -e '/Web/' -e '^Targets/web/' -e '^Targets/desktop/' -e '^Targets/view/')
fi
jobs="${BUSKER_JOBS:-$(nproc)}"
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p build/tidy --quiet 2> /dev/null
echo "tidy: ${#files[@]} files clean"

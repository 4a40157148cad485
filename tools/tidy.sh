#!/usr/bin/env bash
# clang-tidy with .clang-tidy's checks over the native game's own sources (Engine, Scripts, Host and the
# native targets), against the release build's compile commands. Fails on any finding.
#   bash tools/tidy.sh [FILE...]    # the files named, or every one whose text has changed
#   bash tools/tidy.sh --all        # every file, found clean before or not
#   bash tools/tidy.sh --record     # as with no names, then remember every file as clean
# A file found clean is remembered in tools/tidy-clean.txt by the hash of what the compiler reads (the
# file and every header it includes, preprocessed), .clang-tidy and clang-tidy's version; a file whose
# hash is there is not read again. Commit the list after --record: CI then reads only what changed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
busker_deps

all=0 keep=0
case "${1:-}" in
    --all) all=1; shift ;;
    --record) keep=1; shift ;;
esac

[ -f build/release/compile_commands.json ] || cmake --preset release </dev/null >/dev/null
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files 'Engine/*.cpp' 'Scripts/*.cpp' 'Host/*.cpp' 'Targets/*.cpp' |
        grep -v -e '/Web/' -e '^Targets/web/' -e '^Targets/desktop/' -e '^Targets/view/')
fi
mkdir -p build/tidy
record=tools/tidy-clean.txt
# clang-tidy reads g++'s command lines; the options of g++ alone would stop it, so they go. Each file's
# hash comes from g++ -E -P, with this checkout's own path taken out so that every clone agrees.
jobs="${BUSKER_JOBS:-$(nproc)}"
mapfile -t todo < <(python3 - "$all" "$record" "$jobs" "${files[@]}" <<'PY'
import hashlib, json, os, re, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
all_files, record, jobs, names = sys.argv[1] == "1", sys.argv[2], int(sys.argv[3]), sys.argv[4:]
root = os.getcwd()
gcc_only = re.compile(r"-fvect-cost-model=\S*")
commands = json.load(open("build/release/compile_commands.json"))
for c in commands:
    c["command"] = gcc_only.sub("", c["command"])
json.dump(commands, open("build/tidy/compile_commands.json", "w"))
by_file = {os.path.relpath(c["file"], root): c for c in commands}
salt = hashlib.sha256(open(".clang-tidy", "rb").read())
salt.update(subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout)

def key(name):
    c = by_file.get(name)
    if c is None:
        return name, None
    args = shlex.split(c["command"])
    out = args.index("-o")
    args = args[:out] + args[out + 2:]
    args = [a for a in args if a != "-c"] + ["-E", "-P", "-C"]
    text = subprocess.run(args, cwd=c["directory"], capture_output=True, check=True).stdout
    h = salt.copy()
    h.update(text.replace(root.encode(), b"."))
    return name, h.hexdigest()

known = set()
if not all_files and os.path.exists(record):
    known = {line.split()[0] for line in open(record) if line.strip()}
with ThreadPoolExecutor(jobs) as pool:
    keys = list(pool.map(key, names))
json.dump(dict(keys), open("build/tidy/keys.json", "w"))
for name, k in keys:
    if k is None or k not in known:
        print(name)
PY
)
if [ ${#todo[@]} -gt 0 ]; then
    printf '%s\n' "${todo[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p build/tidy --quiet 2> /dev/null
fi
# Every file read was clean (xargs stops the script otherwise): the record becomes the keys of the tree's
# files, so that it names nothing stale.
if [ $keep = 1 ]; then
    python3 - "$record" <<'PY'
import json, sys
keys = json.load(open("build/tidy/keys.json"))
with open(sys.argv[1], "w") as f:
    for name in sorted(keys):
        if keys[name]:
            f.write(f"{keys[name]} {name}\n")
PY
fi
echo "tidy: ${#todo[@]} of ${#files[@]} files read, clean"

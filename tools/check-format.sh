#!/usr/bin/env bash
# Fails when a C or C++ file differs from .clang-format; `bash tools/check-format.sh --fix` rewrites them.
# The JavaScript inside EM_JS and EM_ASM stands between `// clang-format off` and `// clang-format on`:
# formatted as C++ it breaks (=== becomes == =).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
fi

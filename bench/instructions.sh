#!/usr/bin/env bash
# Instructions a call of a benchmark's measured function costs, counted by callgrind over the calls
# one benchmark makes (frames are counted alone, their set-up is not):
#   bash bench/instructions.sh build/release/bench/busker_bench fans_level_cap_and_bonus MeasuredFrame
#   bash bench/instructions.sh build/release/bench/busker_bench PlayedTap MeasuredTap
# Prints the instructions a call, the calls and the total; the callgrind file stays in $OUT if set.
set -euo pipefail
bench="${1:?usage: instructions.sh BUSKER_BENCH FILTER FUNCTION}"
filter="${2:?usage: instructions.sh BUSKER_BENCH FILTER FUNCTION}"
function="${3:?usage: instructions.sh BUSKER_BENCH FILTER FUNCTION}"
out="${OUT:-$(mktemp)}"
[[ -n "${OUT:-}" ]] || trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no --toggle-collect="*$function*" \
    "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.01 >/dev/null 2>&1
callgrind_annotate --tree=caller --inclusive=yes "$out" 2>/dev/null | awk -v f="$function" '
    /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
    # The callers of the measured function, each with its count of calls.
    /^ *[0-9,]+ .*< / && index($0, f) == 0 { pending = pending $0 "\n" }
    /\* / { if (index($0, f) > 0 && calls == 0) { n = split(pending, lines, "\n");
                for (i = 1; i <= n; ++i) if (match(lines[i], /\(([0-9,]+)x\)/)) {
                    c = substr(lines[i], RSTART + 1, RLENGTH - 3); gsub(",", "", c); calls += c } }
            pending = "" }
    END { if (calls == 0) { print "no calls of " f > "/dev/stderr"; exit 1 }
          printf "%.0f instructions a call (%d calls, %d in all)\n", total / calls, calls, total }'

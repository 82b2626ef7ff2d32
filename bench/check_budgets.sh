#!/usr/bin/env bash
# Checks what a run of html_tavu costs, in instructions counted by callgrind
# (exact and repeatable, unlike times on a shared machine): each run of
# bench/instruction_budgets.txt must stay within 10 % of its budget, and a
# page of a thousand values within 1.5 times an empty program built the same
# way. Also checks that the tool needs the C library alone at run time. Builds
# the bench preset (Release, the flags users get) first.
# Usage: bench/check_budgets.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source bench/instructions.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target html_tavu empty_program >/dev/null
# Far above any page here (the largest is 49 MB): a build whose row loop
# never ends stops at the cap instead of filling the disk.
ulimit -f 65536
tool=$root/build/bench/html_tavu
empty=$root/build/bench/bench/empty_program
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
small=  # the count of `0 1000`, which the budgets include
runs=0

needed=$(readelf -d "$tool" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd' ')
if [ "$needed" = "libc.so.6" ]; then
    echo "html_tavu needs libc.so.6 alone"
else
    echo "FAIL: html_tavu needs $needed; the C library alone was expected" >&2
    status=1
fi

printf '%-34s %12s %12s %8s\n' "run" "instructions" "budget" "ratio"
while read -r budget args; do
    case $budget in '' | '#'*) continue ;; esac
    rm -f "$work/tavu.html"
    # shellcheck disable=SC2086 # the arguments are words on purpose
    count=$(instructions "$work" "$tool" $args)
    runs=$((runs + 1))
    [ "$args" != "0 1000" ] || small=$count
    verdict=$(awk -v c="$count" -v b="$budget" 'BEGIN { printf "%.3f %s", c / b, (c > b * 1.10) ? "OVER" : "ok" }')
    printf '%-34s %12s %12s %8s\n' "html_tavu $args" "$count" "$budget" "${verdict% *}"
    if [ "${verdict#* }" = OVER ]; then
        echo "FAIL: 'html_tavu $args' ran $count instructions, more than 10 % over its budget of $budget" >&2
        status=1
    fi
done <bench/instruction_budgets.txt

[ -n "$small" ] || { echo "FAIL: bench/instruction_budgets.txt must hold the run 0 1000" >&2; exit 1; }
floor=$(instructions "$work" "$empty")
ratio=$(awk -v s="$small" -v f="$floor" 'BEGIN { printf "%.2f", s / f }')
echo "html_tavu 0 1000: $small instructions, $ratio times an empty program's $floor (at most 1.5)"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }' || {
    echo "FAIL: a page of a thousand values costs more than 1.5 times starting a program" >&2
    status=1
}
[ "$status" -ne 0 ] || echo "all $runs runs within 10 % of their budgets; the C library alone at run time"
exit "$status"

#!/usr/bin/env bash
# Builds the fuzz targets and runs each for the given number of seconds
# (default 20), starting from the seeds in corpus/. New inputs go to a
# scratch folder, never into the checked-in seeds. A run must also reach
# what its target is for: every case the target counts (reach.h) and this
# script names must have been reached at least once.
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A cases=(
    [bound_fuzz]="blanks_skipped plus_sign minus_sign digits no_digits wraps_past_2^32 ends_at_a_byte_that_is_no_digit"
    [page_fuzz]="stepped_blocks stepped_blocks_of_two_stems steps_that_carry rows_after_a_block"
)
for target in bound_fuzz page_fuzz; do
    # Absolute paths: page_fuzz works in a scratch folder of its own.
    seeds=$root/tests/fuzz/corpus/${target%_fuzz}
    mkdir "$work/$target"
    echo "== $target: $seconds s from $(ls "$seeds" | wc -l) seeds"
    if ! "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/$target" "$seeds" >"$work/$target.log" 2>&1; then
        tail -n 40 "$work/$target.log" >&2
        for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
            [ -f "$f" ] && { echo "failing input $f:" >&2; od -An -tx1 "$f" >&2; }
        done
        echo "$target failed" >&2
        exit 1
    fi
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units)' "$work/$target.log"
    reached=()
    for name in ${cases[$target]}; do
        count=$(sed -n "s/^reach: $name \([0-9]*\)$/\1/p" "$work/$target.log")
        if [ -z "$count" ] || [ "$count" -eq 0 ]; then
            grep '^reach: ' "$work/$target.log" >&2 || true
            echo "$target never reached $name" >&2
            exit 1
        fi
        reached+=("$name $count")
    done
    summary=$(printf '%s, ' "${reached[@]}")
    echo "$target reached: ${summary%, }"
done
echo "fuzzing found nothing, and each target reached every case it is for"

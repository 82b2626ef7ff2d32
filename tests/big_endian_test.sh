#!/usr/bin/env bash
# Builds the tool for s390x, a big-endian machine, runs it under qemu-user
# beside the native tool, and checks that both give the same exit status,
# the same bytes on standard output and the same tavu.html, and that
# neither writes to standard error. A page's bytes do not depend on the
# machine, and every other check runs on little-endian ones: a row engine
# that moved digits through an integer in the host's byte order would pass
# them all and fail here.
#
# The cases: the docs' examples and argument forms; the usage text and
# statuses 1, 50 (a folder in the way) and 51 (/dev/full, and file size
# caps that cut the page inside its first buffer and inside a later one);
# a range across each power of ten from 10 to 10^9, at five places modulo
# 100, so that both whole blocks and single rows cross it; ranges at the
# top of the 32-bit range; and pages of 2,000,000 values, at least eight
# page buffers long (the buffer's size as row_check reports it). Then
# row_check, built for s390x too, compares the engine there with plain
# formatting for every block alignment: below 200,000, around each power of
# ten above, and up to the last row start below 2^32. A case that differs
# is named with its arguments, the first differing byte's offset and the
# bytes around it on each side.
#
# The s390x build, of the tool and row_check, is a CMake build with
# cmake/s390x-linux-gnu.cmake in BUILD_DIR (made if missing, reused after):
# a release build as users make it, hardened, position-independent and
# linked to the C library alone, dynamically. Its programs run as the
# toolchain file tells CMake to run them (CMAKE_CROSSCOMPILING_EMULATOR:
# qemu-user, given the prefix where Debian's cross packages put the s390x
# loader and C library); a static link would need other hardening flags (a
# static PIE), so it would check a build nobody uses. Every run of a built
# program is capped at 64 MiB written and 60 s of processor time, so that a
# broken build fails instead of filling the disk.
# Usage: big_endian_test.sh NATIVE_TOOL BUILD_DIR
# Exit 77 means skipped: clang, the s390x linker or libraries, or qemu.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: big_endian_test.sh NATIVE_TOOL BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
# Absolute, as the runs start in folders of their own.
native=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$native" ] || { echo "no native tool at $1" >&2; exit 1; }

# What the toolchain file takes: clang (CMAKE_CXX_COMPILER), the s390x
# binutils, and the cross packages' C++ library, of whichever version, in
# Debian's place for s390x; qemu-user runs the programs.
missing=()
command -v clang++ >/dev/null || missing+=(clang)
command -v s390x-linux-gnu-ld >/dev/null || missing+=(binutils-s390x-linux-gnu)
if ! compgen -G "/usr/s390x-linux-gnu/include/c++/*/cstdio" >/dev/null; then
    # Debian names the package by the library's version; any will do, and
    # the native g++'s is there to be had.
    version=$(g++ -dumpversion 2>/dev/null | cut -d. -f1) || true
    missing+=("libstdc++-${version:-N}-dev-s390x-cross")
fi
command -v qemu-s390x >/dev/null || missing+=(qemu-user)
if [ ${#missing[@]} -gt 0 ]; then
    echo "the s390x build or qemu is missing (Debian: apt-get install ${missing[*]}): skipped"
    exit 77
fi

mkdir -p "$2"
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# TAVU_WARNINGS_AS_ERRORS, when set, reaches this build as any other. The
# generator is the caller's (CMAKE_GENERATOR), which can build in its path;
# the programs go to BUILD_DIR itself under one-config and multi-config
# generators alike.
cmake -S "$root" -B "$build" --toolchain "$root/cmake/s390x-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVU_BUILD_ROW_CHECK=ON \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY_RELEASE="$build" >"$work/build.log" 2>&1 &&
    cmake --build "$build" --config Release --parallel 2 --target html_tavu row_check \
        >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; echo "the s390x build failed" >&2; exit 1; }
tool=$build/html_tavu

# How the build runs its programs, as its cache holds it: a CMake list.
emulator_list=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$emulator_list" ] ||
    { echo "the s390x build in $build names no CMAKE_CROSSCOMPILING_EMULATOR" >&2; exit 1; }
IFS=';' read -r -a emulator <<<"$emulator_list"

# A build that is not s390x's (a wrong toolchain, BUILD_DIR a native build)
# would compare the native tool with itself.
for program in "$tool" "$build/row_check"; do
    header=$(s390x-linux-gnu-readelf -h "$program")
    if ! grep -q 'Data: *2.s complement, big endian' <<<"$header" ||
        ! grep -q 'Machine: *IBM S/390' <<<"$header"; then
        echo "$program is not a big-endian s390x program:" >&2
        echo "$header" >&2
        exit 1
    fi
done
echo "built for s390x, big-endian: $tool and $build/row_check, run by: ${emulator[*]}"

# The page buffer's size, as the program built from the sources says.
buffer=$(ulimit -f 64 && ulimit -t 60 && "${emulator[@]}" "$build/row_check" --page-buffer-bytes)
[[ $buffer =~ ^[1-9][0-9]*$ ]] ||
    { echo "row_check --page-buffer-bytes said '$buffer', not a size in bytes" >&2; exit 1; }

# shellcheck source=side_by_side.sh
source "$root/tests/side_by_side.sh"

failures=0 same=0
# check STATUS SETUP ARGS...: runs both with ARGS after SETUP, where the
# native tool must end with STATUS. "cap=BLOCKS check ..." caps the page.
check() {
    local expected=$1 setup=$2
    shift 2
    run_in native "$setup" "$native" "$@"
    run_in s390x "$setup" "${emulator[@]}" "$tool" "$@"
    local what="no arguments"
    if [ $# -gt 0 ]; then
        what=$(printf ' %q' "$@")
        what="arguments [${what# }]"
    fi
    what+="${setup:+ after '$setup'}${cap:+ under ulimit -f $cap}"
    local failed=0 side file
    for side in native s390x; do
        if [ -s "$work/$side/stderr" ]; then
            echo "FAIL $what: the $side tool wrote to standard error:" >&2
            visible <"$work/$side/stderr" >&2
            failed=1
        fi
    done
    if [ "$(cat "$work/native/status")" != "$expected" ]; then
        echo "FAIL $what: the native tool ended with status $(cat "$work/native/status")," \
            "where the case needs $expected" >&2
        failed=1
    fi
    for file in status stdout tavu.html; do
        if ! same_on_both_sides native s390x "$file"; then
            echo "FAIL $what: $file differs (status $(cat "$work/native/status") native," \
                "$(cat "$work/s390x/status") on s390x)" >&2
            show_difference native s390x "$file" >&2
            failed=1
        fi
    done
    if [ "$failed" -ne 0 ]; then
        failures=$((failures + 1))
        return
    fi
    echo "same: $what (status $expected, $(wc -c <"$work/native/stdout") bytes out," \
        "$(kind_of "$work/native/tavu.html"))"
    same=$((same + 1))
}

# The docs' examples and argument forms, the usage text and the statuses.
check 1 ""
check 1 "" 0
check 0 "" 0 20
check 0 "" 0 20 7
check 0 "" 0 1000
check 0 "" 5 30 extra
check 0 "" 10 11
check 0 "" -5 100
check 0 "" -5 4294967292
check 0 "" 12abc 13
check 0 "" 12abc " +65"
check 0 "" 0 1114112
check 0 "" 12352 12552
check 0 "" 32 132
check 0 "" 160 260
check 0 "" 19968 21968
check 0 "" -- 0 20
check 0 "" -- 1
check 0 "" 0x10 1
check 0 "" 1e3 2
check 0 "" 4294967296 1
check 0 "" $' \t\n\v\f\r+7x' 8
check 0 "" 0 0
for digits in 2 3 4 5 6 7 8 9 10; do
    check 0 "" $((10 ** (digits - 1))) $((10 ** (digits - 1) + 1))
done
check 0 "" 100 20100
check 0 "" 1000000 1020000
check 0 "" 1000000000 1000020000
check 0 "printf 'old page, longer than the new one%.0s' {1..500} >tavu.html" 0 1
check 50 "mkdir tavu.html" 0 20
check 51 "ln -s /dev/full tavu.html" 0 20
# Caps that end the page inside its first buffer and inside its sixth, so
# that the last write that reaches the file is cut short.
first_cap=$((buffer / 2 / 1024)) later_cap=$(((5 * buffer + buffer / 3) / 1024))
if ((first_cap * 1024 % buffer == 0 || later_cap * 1024 % buffer == 0)); then
    echo "a cap ends on a buffer's end (buffer $buffer bytes)" >&2
    exit 1
fi
cap=$first_cap check 51 "" 0 -1
cap=$later_cap check 51 "" 0 -1

# Across each power of ten, a few hundred values either side. Blocks of a
# hundred values are made only where all their numbers have one length: a
# range whose First is a multiple of 100 crosses at a block's end; one at 7,
# 40, 90 or 99 modulo 100 crosses in single rows, one of which holds numbers
# of both lengths (but at 40). The Firsts stay below the power: below 10,
# they are 0, 7 and 9. The ranges run are noted, and each power is checked
# to have been crossed from each of its places.
places_run=""
for power in 10 100 1000 10000 100000 1000000 10000000 100000000 1000000000; do
    for at in 0 7 40 90 99; do
        first=$((power > 300 ? power - 300 + at : at % power)) last=$((power + 300 + at))
        check 0 "" "$first" "$last"
        ((first >= power || last < power)) || places_run+=" $power:$((first % 100))"
    done
done
for power in 10 100 1000 10000 100000 1000000 10000000 100000000 1000000000; do
    places="0 7 40 90 99"
    [ "$power" -ne 10 ] || places="0 7 9"
    for place in $places; do
        [[ " $places_run " == *" $power:$place "* ]] ||
            { echo "no range run crosses $power from $place modulo 100" >&2; exit 1; }
    done
done

# The top of the 32-bit range, where values run past 2^32 - 1.
check 0 "" 4294967290 4294967295
check 0 "" 4294967294 4294967295
check 0 "" 4294967294 -1
check 0 "" 4294967276 -1
check 0 "" 4294966800 4294967295
check 0 "" 4294966807 -1
check 0 "" 4294966840 -1
check 0 "" 4294966899 -1
check 0 "" 4294900000 -1
check 0 "" 4294967295 0
check 0 "" 4294967295 4294967295

# Pages many buffers long: up from 0, and of ten digits.
for range in "0 2000000" "4290000000 4292000000"; do
    # shellcheck disable=SC2086 # the two numbers
    check 0 "" $range
    size=$(wc -c <"$work/native/tavu.html")
    if ((size < 8 * buffer)); then
        echo "FAIL the page of $range is $size bytes, under 8 buffers of $buffer" >&2
        failures=$((failures + 1))
    fi
done

# The engine against plain formatting on s390x, every block alignment.
row_check() {
    echo "\$ row_check $*"
    (ulimit -f 65536 && ulimit -t 60 && "${emulator[@]}" "$build/row_check" "$@") ||
        { echo "FAIL row_check $* on s390x" >&2 && failures=$((failures + 1)); }
}
row_check --below 200000
for power in 1000000 10000000 100000000 1000000000; do
    row_check --from $((power - 10000)) --below $((power + 10000))
done
row_check --from 4294960000

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed on s390x" >&2; exit 1; }
echo "html_tavu built for s390x, under qemu: the same status, output and page as the native" \
    "tool in $same cases; row_check found no difference"

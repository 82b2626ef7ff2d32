#!/usr/bin/env bash
# Checks the built tool for the hardening cmake/hardening.cmake asks for,
# in the configuration under test: every build is a position-independent
# executable, and an optimised one (Release, RelWithDebInfo, MinSizeRel),
# unless under a sanitizer, also has read-only relocations bound at start
# (RELRO and BIND_NOW). Catches a build rule that drops them, such as a
# generator expression that misses a configuration: the optimised ones are
# named here again, apart from the rules. Where the toolchain makes PIE and
# RELRO by default, as Debian's does, BIND_NOW alone shows a lost rule. The
# configuration's name is matched as CMake's $<CONFIG:...> matches it,
# whatever its case: CMAKE_BUILD_TYPE=release is hardened like Release. CI
# runs this on a build of each optimised configuration and of each
# configuration of a multi-config generator (.ci/run). The stack protector
# and fortification leave no mark that every version of the code would
# show, so they are not read here.
# Usage: hardening_test.sh TOOL CONFIGURATION sanitizer|plain. Exit 77 means
# skipped.
set -euo pipefail
tool=$1 config=$2 kind=$3
command -v readelf >/dev/null || { echo "readelf is missing (Debian: binutils): skipped"; exit 77; }
header=$(readelf -h "$tool" 2>/dev/null) || { echo "$tool is not an ELF file: skipped"; exit 77; }
echo "$tool, configuration '$config' ($kind):"
status=0
if grep -q '^ *Type: *DYN' <<<"$header"; then
    echo "position-independent executable (Type DYN)"
else
    echo "FAIL: $tool is not position-independent: $(grep '^ *Type:' <<<"$header")" >&2
    status=1
fi
shopt -s nocasematch
case $config in
    Release | RelWithDebInfo | MinSizeRel) optimised=yes ;;
    *) optimised=no ;;
esac
shopt -u nocasematch
if [ "$optimised" = yes ] && [ "$kind" = plain ]; then
    if readelf -lW "$tool" | grep -q '^ *GNU_RELRO '; then
        echo "read-only relocations (GNU_RELRO)"
    else
        echo "FAIL: $tool ($config) has no GNU_RELRO segment" >&2
        status=1
    fi
    # BIND_NOW is a tag of its own, or a flag of FLAGS, or NOW among the
    # words of FLAGS_1 ("Flags: NOW PIE").
    if readelf -dW "$tool" | grep -Eq '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW( |$)'; then
        echo "bound at start (BIND_NOW)"
    else
        echo "FAIL: $tool ($config) is not bound at start (no BIND_NOW)" >&2
        status=1
    fi
else
    echo "'$config' is no optimised configuration, or is under a sanitizer: RELRO and" \
        "BIND_NOW are not asked for"
fi
exit "$status"

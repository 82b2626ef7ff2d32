#!/usr/bin/env bash
# The man page's footer shows the release that packaging/changelog's top
# entry gives (cmake/release.cmake): its version, and its month and year.
# The footer is the one copy of the release written by hand besides the
# changelog; the build takes every other from the changelog.
# Usage: release_copies_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
cd "$2"
read -r version _ month year < <("$cmake" -DCHANGELOG=packaging/changelog \
    -P tests/release_entry.cmake 2>&1)
[[ "$version" =~ ^[0-9] ]] ||
    { echo "packaging/changelog: cannot read the release: $version $month $year" >&2; exit 1; }
wanted=".TH HTML_TAVU 1 \"$month $year\" \"html_tavu $version\" \"User Commands\""
footer=$(grep -n '^\.TH ' docs/html_tavu.1 | head -n 1) ||
    { echo "docs/html_tavu.1: no .TH line, which the release's version and month go in" >&2; exit 1; }
if [ "${footer#*:}" != "$wanted" ]; then
    echo "docs/html_tavu.1:${footer%%:*}: the man page's .TH line, whose date and version its footer shows, is" >&2
    echo "  ${footer#*:}" >&2
    echo "but packaging/changelog:1, the release, wants" >&2
    echo "  $wanted" >&2
    exit 1
fi
echo "the man page shows the release: html_tavu $version, $month $year"

#!/usr/bin/env bash
# Makes the release packages twice, each in a fresh clone of the commit at
# HEAD with the README's packaging commands (the code block under
# "## Installing" that runs cpack), the second under a clock 1000 days on;
# checks that they make the files the README names, that the two .deb, the
# two .tar.gz and the two Windows .zip files are byte for byte the same,
# that every file in the .deb and the .tar.gz bears the release's time and
# the .deb the release's version (packaging/changelog's top entry, as dpkg
# reads it), and that a SOURCE_DATE_EPOCH set by the caller wins; runs
# lintian on the .deb, and checks the .zip: its three files, CR LF text, a
# stripped .exe that under wine does what the native tool does.
# Uncommitted changes are not part of the check. Usage: release_packages.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v lintian >/dev/null || { echo "lintian is missing (Debian: apt-get install lintian)" >&2; exit 1; }
command -v dpkg-parsechangelog >/dev/null ||
    { echo "dpkg-parsechangelog is missing (Debian: apt-get install dpkg-dev)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The release as dpkg reads it, not as the build does (cmake/release.cmake).
version=$(git -C "$root" show HEAD:packaging/changelog | dpkg-parsechangelog -l - -SVersion)
release_time=$(git -C "$root" show HEAD:packaging/changelog | dpkg-parsechangelog -l - -STimestamp)
# The README's packaging commands, and the packages it says they make.
readme=$(git -C "$root" show HEAD:README.md)
commands=$(awk '/^## / { s = ($0 == "## Installing") } s && /^```sh/ { b = 1; n = ""; next }
    b && /^```/ { b = 0; if (n ~ /cpack/) { printf "%s", n; exit } next } b { n = n $0 "\n" }' <<<"$readme")
[ -n "$commands" ] || { echo "FAIL: no code block under the README's \"## Installing\" runs cpack" >&2; exit 1; }
# shellcheck disable=SC2016 # the backquotes are Markdown's, not the shell's
named=$(grep -o '`build/[a-z]*/html-tavu[^`]*`' <<<"$readme" | tr -d '`' |
    sed "s/VERSION/$version/; s/amd64/$(dpkg --print-architecture)/" | LC_ALL=C sort)
[ -n "$named" ] || { echo "FAIL: the README names no package" >&2; exit 1; }

# The folders' names differ in length too, so a build path that leaked into
# a package would show. The second clone is built with the clock set 1000
# days on (faketime): every time stamp must be the release's, so a date or
# time taken from the build's clock, anywhere in a package, would show.
command -v faketime >/dev/null || { echo "faketime is missing (Debian: apt-get install faketime)" >&2; exit 1; }
for clone in first second-clone; do
    git clone -q "$root" "$work/$clone"
    clock=
    [ "$clone" = first ] || clock="faketime -f +1000d"
    while read -r line; do
        (cd "$work/$clone" && $clock sh -c "$line" >/dev/null 2>&1) ||
            { echo "FAIL: the README's \"$line\" failed in $work/$clone" >&2; exit 1; }
    done <<<"$commands"
done
echo "built twice with the README's packaging commands: $(date -u +%F) and, under faketime, $(faketime -f +1000d date -u +%F)"
made=$(cd "$work/first" && ls build/*/*.deb build/*/*.tar.gz build/*/*.zip | LC_ALL=C sort)
if [ "$made" != "$named" ]; then
    echo "FAIL: the README names packages that were not made, or not those that were" >&2
    diff <(echo "$named") <(echo "$made") >&2 || true
    exit 1
fi
echo "made the packages the README names: $(paste -sd' ' <<<"$made")"

status=0
for package in "$work"/first/build/release/*.deb "$work"/first/build/release/*.tar.gz \
    "$work"/first/build/windows/*.zip; do
    name=$(basename "$package")
    if cmp "$package" "$work/second-clone/build/${package#"$work"/first/build/}"; then
        echo "reproducible: $name ($(stat -c %s "$package") bytes, sha256 $(sha256sum <"$package" | cut -c1-16)...)"
    else
        echo "FAIL: two builds of one commit made different $name" >&2
        status=1
    fi
done

deb=$(ls "$work"/first/build/release/*.deb)
# Every member's time, as seconds since 1970.
member_times() { TZ=UTC tar --full-time -tv "$@" | awk '{ print $4 " " $5 }' | sort -u |
    while read -r stamp; do TZ=UTC date -d "$stamp" +%s; done | sort -u | paste -sd' '; }
for part in fsys ctrl; do
    times=$(dpkg-deb --$part-tarfile "$deb" | member_times -f -)
    [ "$times" = "$release_time" ] ||
        { echo "FAIL: the .deb's $part files bear the times $times, not the release's $release_time" >&2; status=1; }
done
times=$(member_times -zf "$work"/first/build/release/*.tar.gz)
[ "$times" = "$release_time" ] ||
    { echo "FAIL: the .tar.gz's files bear the times $times, not the release's $release_time" >&2; status=1; }
echo "every file in the .deb and the .tar.gz bears the release's time, $(TZ=UTC date -d "@$release_time" '+%F %T') UTC"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    { echo "FAIL: the .deb's version is $(dpkg-deb -f "$deb" Version), not the release's $version" >&2; status=1; }
dpkg-deb -x "$deb" "$work/deb"
if ! gzip -dc "$work/deb/usr/share/doc/html-tavu/changelog.gz" | cmp -s - <(git -C "$root" show HEAD:packaging/changelog); then
    echo "FAIL: the .deb's changelog is not packaging/changelog" >&2
    status=1
fi
echo "the .deb is version $version, with packaging/changelog as its changelog"
# Packages made by a caller that sets SOURCE_DATE_EPOCH bear that time.
(cd "$work/first/build/release" && SOURCE_DATE_EPOCH=1000000000 cpack -B "$work/epoch" >/dev/null 2>&1)
times=$(member_times -zf "$work"/epoch/*.tar.gz)
[ "$times" = 1000000000 ] ||
    { echo "FAIL: under SOURCE_DATE_EPOCH=1000000000, the .tar.gz's files bear the times $times" >&2; status=1; }
echo "a caller's SOURCE_DATE_EPOCH wins: the .tar.gz made under it bears its time"

echo "== the Windows .zip"
zip=$(ls "$work"/first/build/windows/*.zip)
unpacked=$work/unzipped
python3 -m zipfile -e "$zip" "$unpacked"
top=$unpacked/$(basename "$zip" .zip)
listing=$(cd "$top" && LC_ALL=C ls | paste -sd" ")
[ "$listing" = "LICENSE.txt README.txt html_tavu.exe" ] ||
    { echo "FAIL: the .zip holds $listing" >&2; status=1; }
[ "$(head -n 1 "$top/README.txt")" = "html_tavu $version for 64-bit Windows"$'\r' ] ||
    { echo "FAIL: README.txt begins \"$(head -n 1 "$top/README.txt")\", not with the version $version" >&2; status=1; }
for text in LICENSE.txt README.txt; do
    # Every line ends with CR LF: no LF without its CR before it.
    if [ "$(grep -c $'\r$' "$top/$text")" -ne "$(wc -l <"$top/$text")" ]; then
        echo "FAIL: $text has lines without CR LF" >&2
        status=1
    fi
done
# A PE file keeps its symbols in a COFF symbol table, not in a section:
# objdump -t lists them, and says "no symbols" once they are stripped.
stripped="stripped: no symbols, no .debug sections"
if x86_64-w64-mingw32-objdump -h "$top/html_tavu.exe" | grep -q '\.debug' ||
    ! x86_64-w64-mingw32-objdump -t "$top/html_tavu.exe" | grep -qx 'no symbols'; then
    stripped="NOT stripped"
    echo "FAIL: html_tavu.exe is not stripped" >&2
    status=1
fi
# The .exe from the .zip under wine writes what the native tool writes, in
# the Windows test's cases; here a missing wine is a failure, not a skip.
wine_status=0
bash "$root/tests/windows_exe_test.sh" "$top/html_tavu.exe" "$work/first/build/release/html_tavu" \
    >"$work/wine.log" 2>&1 || wine_status=$?
if [ "$wine_status" -eq 0 ]; then
    echo "html_tavu.exe from the .zip under wine: as the native tool in $(grep -c '^same:' "$work/wine.log") cases; $(stat -c %s "$top/html_tavu.exe") bytes, $stripped; $listing"
else
    cat "$work/wine.log" >&2
    echo "FAIL: html_tavu.exe from the .zip under wine" >&2
    status=1
fi

echo "== what the .deb's html_tavu needs at run time"
needed=$(readelf -d "$work/deb/usr/bin/html_tavu" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd' ')
depends=$(dpkg-deb -f "$deb" Depends)
# Depends is a comma-separated list: it must hold one entry, libc6 with a
# version and no alternative.
IFS=, read -r -a entries <<<"$depends"
if [ "$needed" = "libc.so.6" ] && [ ${#entries[@]} -eq 1 ] &&
    [[ "${entries[0]}" =~ ^\ *libc6\ \(\>=\ [0-9][0-9a-z.+~-]*\)\ *$ ]]; then
    echo "usr/bin/html_tavu needs $needed alone; the package depends on $depends alone"
else
    echo "FAIL: usr/bin/html_tavu needs '$needed' and the package depends on '$depends';" \
        "the C library alone was expected" >&2
    status=1
fi

echo "== lintian $(basename "$deb")"
# Info and pedantic tags are shown; errors, warnings and info tags fail.
lintian_status=0
tags=$(lintian --fail-on error,warning,info --display-info --pedantic "$deb" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$tags" || true
[ "$lintian_status" -eq 0 ] || { echo "FAIL: lintian" >&2; status=1; }
[ "$status" -ne 0 ] || echo "lintian: no error, warning or info tag"
exit "$status"

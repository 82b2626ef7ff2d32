#!/usr/bin/env bash
# The source tarball, checked as a release's must be before it is
# published. From this checkout's working tree (uncommitted changes too),
# in scratch folders of its own:
#  1. makes the tarball with the release build's dist target, and the
#     checkout's .deb, .tar.gz and Windows .zip with the README's packaging
#     commands' presets;
#  2. checks the tarball: it holds the files git tracks, each bearing the
#     release's time as dpkg reads packaging/changelog, and nothing else;
#     and made again from its own unpacked files (under umask 077, 1000
#     days later, in another folder), it is the same bytes;
#  3. unpacks it read-only into a plain folder and, in build folders apart:
#     builds it and runs the quick suite (the test preset's tests), installs
#     into a scratch prefix and uninstalls, leaving the prefix as it was,
#     and makes the packages, which must be the checkout's, byte for byte;
#  4. unpacks it inside another git repository, whose commit is of another
#     time, and makes the packages there: the checkout's again.
# It needs what CI installs: git, GNU tar, faketime, dpkg-dev, the MinGW-w64
# cross compiler and GoogleTest. Usage: tests/distcheck.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in git faketime dpkg-parsechangelog x86_64-w64-mingw32-g++; do
    command -v "$tool" >/dev/null ||
        { echo "distcheck: $tool is missing (CONTRIBUTING.md says what CI installs)" >&2; exit 1; }
done
work=$(mktemp -d)
# The unpacked sources are read-only: made writable again to be removed.
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
log=$work/log
# Runs a command with its output in the log, shown if it fails.
quietly() { "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "distcheck: FAIL: $*" >&2; exit 1; }; }
fail() { echo "distcheck: FAIL: $*" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$root/packaging/changelog" -SVersion)
release_time=$(dpkg-parsechangelog -l "$root/packaging/changelog" -STimestamp)
name=html-tavu-$version
packages=("html-tavu_${version}_$(dpkg --print-architecture).deb" "$name-Linux.tar.gz"
    "$name-win64.zip")

# make_packages SOURCE BUILD: the .deb and .tar.gz of the release preset
# and the .zip of the windows preset, built from SOURCE in folders under
# BUILD, then moved into BUILD/packages.
make_packages() {
    local source=$1 build=$2 preset package
    for preset in release windows; do
        quietly cmake -S "$source" --preset $preset -B "$build/$preset"
        quietly cmake --build "$build/$preset"
        (cd "$build/$preset" && quietly cpack)
    done
    mkdir "$build/packages"
    for package in "${packages[@]}"; do
        for preset in release windows; do
            [ ! -f "$build/$preset/$package" ] || mv "$build/$preset/$package" "$build/packages/"
        done
        [ -f "$build/packages/$package" ] || fail "$source made no $package"
    done
}
# same_packages BUILD WHERE: BUILD's packages are the checkout's.
same_packages() {
    local package
    for package in "${packages[@]}"; do
        cmp -s "$work/checkout/packages/$package" "$1/packages/$package" ||
            fail "$package made from the tarball $2 differs from the checkout's"
    done
    echo "the packages made from the tarball $2 are the checkout's, byte for byte"
}

echo "== the checkout: its packages and the tarball"
make_packages "$root" "$work/checkout"
quietly cmake --build "$work/checkout/release" --target dist
tarball=$work/checkout/release/$name.tar.gz
[ -f "$tarball" ] || fail "the dist target made no $name.tar.gz"
for package in "${packages[@]}"; do
    echo "  $package: $(sha256sum <"$work/checkout/packages/$package" | cut -d' ' -f1)"
done
echo "  $name.tar.gz: $(sha256sum <"$tarball" | cut -d' ' -f1)"

echo "== what the tarball holds"
listing=$(TZ=UTC tar -tzvf "$tarball" --numeric-owner --full-time)
members=$(tar -tzf "$tarball")
[ "$members" = "$(git -C "$root" ls-files | sed "s|^|$name/|")" ] ||
    fail "the tarball does not hold just the files git tracks: $(diff <(git -C "$root" ls-files |
        sed "s|^|$name/|") <(echo "$members") | head -n 5 | paste -sd' ')"
# Every member: mode 644 or 755, owner 0/0, the release's time.
odd=$(awk -v t="$(TZ=UTC date -d "@$release_time" '+%F %T')" \
    '!(($1 == "-rw-r--r--" || $1 == "-rwxr-xr-x") && $2 == "0/0" && $4 " " $5 == t) { print }' <<<"$listing")
[ -z "$odd" ] || fail "members of another mode, owner or time than 644 or 755, 0/0, the release's: $odd"
echo "$(wc -l <<<"$members") files, those git tracks; each at the release's time, $(TZ=UTC date -d "@$release_time" '+%F %T') UTC, owned by 0/0"

echo "== the tarball made again from its own files"
again=$work/again
mkdir "$again"
(umask 077 && tar -xzf "$tarball" -C "$again" --no-same-owner --no-same-permissions)
quietly git -C "$again/$name" init -q
quietly git -C "$again/$name" add -A
quietly cmake -S "$again/$name" --preset release -B "$again/build"
quietly faketime -f +1000d cmake --build "$again/build" --target dist
cmp "$tarball" "$again/build/$name.tar.gz" >/dev/null ||
    fail "the tarball made from its own files (umask 077, 1000 days on) differs"
echo "the same bytes, made from its files unpacked under umask 077, 1000 days on"

echo "== the tarball, unpacked read-only in a plain folder"
plain=$work/plain
mkdir "$plain"
tar -xzf "$tarball" -C "$plain"
chmod -R a-w "$plain"
source=$plain/$name
make_packages "$source" "$plain-build"
same_packages "$plain-build" "in a plain folder"
# The test preset's tests, with the Windows build just made for the test
# under wine (its default is in the sources' own build folder).
quietly cmake -S "$source" --preset test -B "$plain-build/test" \
    -DTAVU_WINDOWS_EXE="$plain-build/windows/html_tavu.exe"
quietly cmake --build "$plain-build/test" --parallel 2
ctest --test-dir "$plain-build/test" --output-on-failure --no-tests=error --timeout 300 \
    >"$log" 2>&1 || { cat "$log" >&2; fail "the quick suite, built from the tarball"; }
grep -E 'tests passed|tests failed' "$log" || true
sed -n '/tests did not run/,/^$/p' "$log"
# Into a prefix that holds a file of its own, which must stay, alone.
prefix=$work/prefix
mkdir "$prefix"
echo "someone else's" >"$prefix/keep"
quietly cmake --install "$plain-build/release" --prefix "$prefix"
[ -x "$prefix/bin/html_tavu" ] || fail "the install put no bin/html_tavu"
quietly sh "$plain-build/release/uninstall.sh"
[ "$(cd "$prefix" && find . | LC_ALL=C sort | paste -sd' ')" = ". ./keep" ] ||
    fail "after the uninstall, the prefix holds: $(cd "$prefix" && find . | paste -sd' ')"
echo "installed into a scratch prefix and uninstalled: the prefix is as it was"

echo "== the tarball, unpacked inside another git repository"
repo=$work/repo
mkdir "$repo"
quietly git -C "$repo" init -q
tar -xzf "$tarball" -C "$repo"
quietly git -C "$repo" add -A
# A commit of 2001: packages that took their time from the enclosing
# repository would show it.
quietly env GIT_AUTHOR_DATE=@1000000000 GIT_COMMITTER_DATE=@1000000000 \
    git -C "$repo" -c user.name=distcheck -c user.email=distcheck@invalid commit -q -m sources
make_packages "$repo/$name" "$work/in-repo"
same_packages "$work/in-repo" "inside another git repository"
echo "distcheck passed: $name.tar.gz"

#!/usr/bin/env bash
# Installs the tool into a scratch prefix, then makes the .deb and .tar.gz
# packages and checks that each holds the same files: the executable, the
# compressed man page, and the copyright file and compressed changelog in
# the package's documentation folder. Installs twice into a fresh prefix,
# as a new version goes over an old one, and checks that the uninstall
# script removes the prefix again; likewise for prefixes a shell or CMake
# might mangle (relative, with spaces, quotes, a ";", non-ASCII letters,
# "$", brackets, a line break, missing folders above), beside an unrelated
# file the script must leave alone, and beside a file of someone else's in
# a folder the install made, which must stay with the folders above it,
# also where its name is a line break;
# and checks that a prefix with a backslash is refused before anything is
# made. Every uninstall runs under sh with an rmdir that takes only the
# options POSIX's does. Then, as root, installs
# twice into the real /usr/local, seen through a private overlay so that
# nothing outside this test changes, and checks that the uninstall script
# leaves /usr/local as it was.
#
# All of it from a build of the test's own, made from the same sources with
# the user's build's generator, compiler, build type and flags: an install
# from the user's build folder would write its uninstall.sh and install
# record over those of the user's last real install. The test checks that
# the user's build folder's install records are as they were.
# Usage: package_test.sh BUILD_DIR. Exit 77 means skipped.
set -euo pipefail
# What the uninstalls leave is listed and compared with GNU find's -printf,
# sort's -z and sha256sum.
if ! find . -maxdepth 0 -printf '' 2>/dev/null || ! sort -z </dev/null >/dev/null 2>&1 ||
    ! command -v sha256sum >/dev/null; then
    echo "GNU find, sort or sha256sum is missing: skipped"
    exit 77
fi
user_build=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
# Absolute, as the uninstalls run from another folder (TMPDIR may be
# relative).
work=$(realpath "$(mktemp -d)")
files=(bin/html_tavu share/man/man1/html_tavu.1.gz share/doc/html-tavu/copyright
    share/doc/html-tavu/changelog.gz)

# The records a real install leaves in the user's build folder, by content.
records() {
    local record
    for record in uninstall.sh install_record.cmake install_manifest.txt; do
        if [ -e "$user_build/$record" ]; then
            echo "$record $(sha256sum <"$user_build/$record" | cut -d' ' -f1)"
        else
            echo "$record absent"
        fi
    done
}
records_before=$(records)
# The test's own build lies in its scratch folder with the rest, so that
# nothing of it is ever in the user's build folder. Make builds in a path
# with a colon (only the sources' path may not hold one), and nothing the
# build makes is run, so a TMPDIR on another file system, or one where
# programs may not run, builds it as well.
build=$work/build
finish() {
    local status=$?
    rm -rf "$work"
    if [ "$(records)" != "$records_before" ]; then
        diff <(echo "$records_before") <(records) >&2 || true
        echo "the test changed the install records in $user_build (above)" >&2
        exit 1
    fi
    exit "$status"
}
trap finish EXIT

# uninstall [FOLDER]: runs uninstall.sh under sh from FOLDER (the current
# one by default), with an rmdir that takes what POSIX's takes, -p and --,
# and no other option, so that a GNU-only option in the script fails here.
# The stand-in is a shell function that the script is read into: on PATH it
# would need a folder whose path holds no colon and where programs may run,
# which TMPDIR need not be. It notes each call, so a stand-in that was never
# called shows.
export TAVU_RMDIR_CALLS=$work/rmdir-calls
# shellcheck disable=SC2016 # expanded by the sh that runs the script
posix_rmdir='rmdir() {
    echo called >>"$TAVU_RMDIR_CALLS"
    for arg in "$@"; do
        case $arg in
            --) break ;;
            -p) ;;
            -*) echo "rmdir: $arg: no such option in POSIX" >&2; return 1 ;;
            *) break ;;
        esac
    done
    command rmdir "$@"
}
. "$1"'
uninstall() {
    rm -f "$TAVU_RMDIR_CALLS"
    (cd "${1:-.}" && sh -c "$posix_rmdir" sh "$build/uninstall.sh") || return
    [ -s "$TAVU_RMDIR_CALLS" ] || { echo "uninstall.sh called no rmdir" >&2; return 1; }
}

cached() { sed -n "s/^$1:[A-Z]*=//p" "$user_build/CMakeCache.txt"; }
cmake -S "$root" -B "$build" -G "$(cached CMAKE_GENERATOR)" \
    -DCMAKE_MAKE_PROGRAM="$(cached CMAKE_MAKE_PROGRAM)" \
    -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
    -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
    -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(cached CMAKE_EXE_LINKER_FLAGS)" \
    -DBUILD_TESTING=OFF >"$work/build.log" 2>&1 &&
    cmake --build "$build" --parallel 2 >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; echo "the test's own build failed" >&2; exit 1; }
echo "built the tool in a folder of the test's own, as $user_build is built"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in "${files[@]}"; do
    [ -f "$work/prefix/$file" ] || { echo "cmake --install did not put $file" >&2; exit 1; }
done
# Its mode, not access(2) as test -x asks, which says no where TMPDIR is
# mounted noexec.
[ -n "$(find "$work/prefix/bin/html_tavu" -perm -0100)" ] ||
    { echo "bin/html_tavu is not executable" >&2; exit 1; }
for file in "$work"/prefix/share/man/man1/html_tavu.1.gz "$work"/prefix/share/doc/html-tavu/changelog.gz; do
    gzip -t "$file" || { echo "$file is not gzip data" >&2; exit 1; }
done
# The licence paragraph holds LICENSE whole: its lines indented by one
# space, an empty line written as " .".
licence=$(awk '/^License: Expat$/ { s = 1; next } s && /^ / { print } s && !/^ / { exit }' \
    "$work/prefix/share/doc/html-tavu/copyright" | sed 's/^ //; s/^\.$//')
if [ "$licence" != "$(cat "$root/LICENSE")" ]; then
    diff <(echo "$licence") "$root/LICENSE" >&2 || true
    echo "the copyright file's License: Expat paragraph is not LICENSE" >&2
    exit 1
fi
echo "the copyright file holds LICENSE's $(wc -l <"$root/LICENSE") lines under License: Expat"

mkdir "$work/fresh"
cmake --install "$build" --prefix "$work/fresh/prefix" >/dev/null
cmake --install "$build" --prefix "$work/fresh/prefix" >/dev/null
uninstall || { echo "after two installs into a fresh prefix, uninstall.sh failed" >&2; exit 1; }
if [ -n "$(ls -A "$work/fresh")" ]; then
    find "$work/fresh" >&2
    echo "after two installs into a fresh prefix, uninstall.sh left the above" >&2
    exit 1
fi
echo "two installs into a fresh prefix: uninstall.sh removed the prefix"

# Someone else's file in a folder the install made: the folders that hold
# it stay, with it, and the script goes on to remove the rest.
mkdir "$work/theirs"
cmake --install "$build" --prefix "$work/theirs/prefix" >/dev/null
echo "not the tool's" >"$work/theirs/prefix/share/doc/notes"
status=0
uninstall || status=$?
left=$(cd "$work/theirs" && find . | LC_ALL=C sort | paste -sd' ')
if [ "$status" -ne 0 ] || [ "$left" != ". ./prefix ./prefix/share ./prefix/share/doc ./prefix/share/doc/notes" ]; then
    echo "with a file of someone else's in share/doc, uninstall.sh (status $status) left: $left" >&2
    exit 1
fi
echo "a file of someone else's in a folder the install made: it and the folders above it stay"

# The same with a file named by a line break alone, in the package's doc
# folder: the folder is not empty, though a list of its names held in $(...)
# loses the name with its trailing line breaks.
mkdir "$work/break"
cmake --install "$build" --prefix "$work/break/prefix" >/dev/null
echo "not the tool's" >"$work/break/prefix/share/doc/html-tavu/"$'\n'
status=0
uninstall || status=$?
left=$(cd "$work/break" && find . -print0 | LC_ALL=C sort -z | tr '\0\n' ' N')
if [ "$status" -ne 0 ] || [ "$left" != ". ./prefix ./prefix/share ./prefix/share/doc ./prefix/share/doc/html-tavu ./prefix/share/doc/html-tavu/N " ]; then
    echo "with a file named by a line break (N below) in share/doc/html-tavu, uninstall.sh" \
        "(status $status) left: $left" >&2
    exit 1
fi
echo "a file named by a line break in a folder the install made: it and the folders above it stay"

# Prefixes a shell or CMake might mangle, each installed twice and removed
# by the script run from another folder. Beside them lie a file named as a
# prefix's part before its ";" and a folder the relative prefix is taken
# from; every file's name, kind, mode and bytes must be as before.
odd=$work/odd
mkdir "$odd" "$odd/here"
echo "not the tool's" >"$odd/data"
listing() { (cd "$odd" && find . -printf '%p %y %m %s\n' -type f -exec sha256sum {} + | LC_ALL=C sort); }
before=$(listing)
prefixes=("rel dir/p" "$odd/two  spaces" "$odd/q'uote\"s" "$odd/data;x" "$odd/é ü ж"
    "$odd/\$HOME \`id\` \$(id)" "$odd/br]]a]=]b]==]ket" "$odd/line"$'\n'"break"
    "$odd/missing/above;them/p")
for prefix in "${prefixes[@]}"; do
    (cd "$odd/here" && cmake --install "$build" --prefix "$prefix" >/dev/null &&
        cmake --install "$build" --prefix "$prefix" >/dev/null)
    # Else the check below would pass for an install that put nothing.
    (cd "$odd/here" && [ -f "$prefix/bin/html_tavu" ]) ||
        { echo "cmake --install --prefix '$prefix' put no bin/html_tavu there" >&2; exit 1; }
    status=0
    uninstall / || status=$?
    if [ "$status" -ne 0 ] || [ "$(listing)" != "$before" ]; then
        diff <(echo "$before") <(listing) >&2 || true
        echo "after two installs into '$prefix', uninstall.sh (status $status) left the" \
            "folder around it changed (above)" >&2
        exit 1
    fi
done
echo "${#prefixes[@]} prefixes with odd names, each installed twice: uninstall.sh removed" \
    "what the installs added, and only that"
# CMake reads a backslash as a folder separator and would make folders
# elsewhere before failing; the install must stop before it makes any.
if (cd "$odd/here" && cmake --install "$build" --prefix "$odd/back\\slash" >"$work/back.log" 2>&1); then
    echo "cmake --install under a path with a backslash did not fail" >&2
    exit 1
fi
if [ "$(listing)" != "$before" ]; then
    diff <(echo "$before") <(listing) >&2 || true
    echo "a refused install under a path with a backslash changed the folder around it" >&2
    exit 1
fi
echo "a prefix with a backslash: the install stops, having made nothing"

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: skipped"; exit 77; }
(cd "$build" && cpack -B "$work/packages" >/dev/null)
deb_files=$(dpkg-deb --contents "$work"/packages/*.deb | awk '$1 !~ /^d/ { print $NF }' | sort)
tgz_files=$(tar -tvzf "$work"/packages/*.tar.gz | awk '$1 !~ /^d/ { print $NF }' | sort)
wanted=$(printf '%s\n' "${files[@]}" | sort)
[ "$deb_files" = "$(sed 's|^|./usr/|' <<<"$wanted")" ] ||
    { echo "the .deb holds:" >&2; echo "$deb_files" >&2; exit 1; }
top=$(basename "$work"/packages/*.tar.gz .tar.gz)
[ "$tgz_files" = "$(sed "s|^|$top/|" <<<"$wanted")" ] ||
    { echo "the .tar.gz holds:" >&2; echo "$tgz_files" >&2; exit 1; }
echo "installed and packaged the same ${#files[@]} files: $(cd "$work/packages" && ls *.deb *.tar.gz | paste -sd' ')"

if ! unshare -m true 2>/dev/null; then
    echo "installing into /usr/local needs root (unshare -m): skipped"
    exit 77
fi
mkdir "$work/overlay"
unshare -m bash -euo pipefail -c '
    build=$0 over=$1 posix_rmdir=$2
    # The overlay keeps its changes on a file system of this namespace'"'"'s
    # own: an overlay cannot keep them on another overlay, which TMPDIR may
    # be, as in a container. Named from inside it, the folders keep the
    # mount options free of the commas and colons the path may hold.
    if ! mount -t tmpfs tmpfs "$over" 2>"$over.err" || ! (cd "$over" && mkdir upper work &&
        mount -t overlay overlay -o lowerdir=/usr/local,upperdir=upper,workdir=work /usr/local) \
        2>>"$over.err"; then
        echo "no private overlay on /usr/local here ($(paste -sd" " "$over.err")): skipped"
        exit 77
    fi
    listing() { find /usr/local -xdev -printf "%p %y %m\n" | sort; }
    before=$(listing)
    cmake --install "$build" --prefix /usr/local --strip >/dev/null
    added=$(diff <(echo "$before") <(listing) | grep -c "^>" || true)
    # A second install, as a new version goes over an old one, finds the
    # first one'"'"'s folders in place; the script must still remove them.
    cmake --install "$build" --prefix /usr/local --strip >/dev/null
    # Else the check below would pass for an install that put nothing here.
    [ "$added" -ge 4 ] || { echo "the install added $added entries to /usr/local" >&2; exit 1; }
    rm -f "$TAVU_RMDIR_CALLS"
    sh -c "$posix_rmdir" sh "$build/uninstall.sh"
    [ -s "$TAVU_RMDIR_CALLS" ] || { echo "uninstall.sh called no rmdir" >&2; exit 1; }
    if [ "$(listing)" != "$before" ]; then
        diff <(echo "$before") <(listing) >&2 || true
        echo "uninstall.sh left /usr/local changed" >&2
        exit 1
    fi
    echo "/usr/local: two installs added $added entries, uninstall.sh removed them all"
' "$build" "$work/overlay" "$posix_rmdir"

#!/usr/bin/env bash
# Installs the tool from a build folder into a scratch prefix, then makes
# the .deb and .tar.gz packages and checks that each holds the same files:
# the executable, the compressed man page, and the copyright file and
# compressed changelog in the package's documentation folder. Installs twice
# into a fresh prefix, as a new version goes over an old one, and checks that
# the uninstall script removes the prefix again. Then, as root, installs
# twice into the real /usr/local, seen through a private overlay so that
# nothing outside this test changes, and checks that the uninstall script
# leaves /usr/local as it was.
# Usage: package_test.sh BUILD_DIR. Exit 77 means skipped.
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=(bin/html_tavu share/man/man1/html_tavu.1.gz share/doc/html-tavu/copyright
    share/doc/html-tavu/changelog.gz)

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in "${files[@]}"; do
    [ -f "$work/prefix/$file" ] || { echo "cmake --install did not put $file" >&2; exit 1; }
done
[ -x "$work/prefix/bin/html_tavu" ] || { echo "bin/html_tavu is not executable" >&2; exit 1; }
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
sh "$build/uninstall.sh"
if [ -n "$(ls -A "$work/fresh")" ]; then
    find "$work/fresh" >&2
    echo "after two installs into a fresh prefix, uninstall.sh left the above" >&2
    exit 1
fi
echo "two installs into a fresh prefix: uninstall.sh removed the prefix"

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
    build=$0 over=$1
    mkdir "$over/upper" "$over/work"
    mount -t overlay overlay -o "lowerdir=/usr/local,upperdir=$over/upper,workdir=$over/work" /usr/local
    listing() { find /usr/local -xdev -printf "%p %y %m\n" | sort; }
    before=$(listing)
    cmake --install "$build" --prefix /usr/local --strip >/dev/null
    added=$(diff <(echo "$before") <(listing) | grep -c "^>" || true)
    # A second install, as a new version goes over an old one, finds the
    # first one'"'"'s folders in place; the script must still remove them.
    cmake --install "$build" --prefix /usr/local --strip >/dev/null
    # Else the check below would pass for an install that put nothing here.
    [ "$added" -ge 4 ] || { echo "the install added $added entries to /usr/local" >&2; exit 1; }
    sh "$build/uninstall.sh"
    if [ "$(listing)" != "$before" ]; then
        diff <(echo "$before") <(listing) >&2 || true
        echo "uninstall.sh left /usr/local changed" >&2
        exit 1
    fi
    echo "/usr/local: two installs added $added entries, uninstall.sh removed them all"
' "$build" "$work/overlay"

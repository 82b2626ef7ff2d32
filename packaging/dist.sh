#!/bin/sh
# Makes the source tarball, OUTPUT_DIR/html-tavu-VERSION.tar.gz: every file
# git tracks in SOURCE_DIR, as it stands in the working tree, under the
# folder html-tavu-VERSION/. So it holds what a build and the tests need
# and nothing of a build, no .git, no stray file; a file not yet added to
# git is left out, which the distcheck (tests/distcheck.sh) shows.
#
# The same sources give the same bytes, whoever makes the tarball, whenever
# and on whatever file system: the files come in git's order, each bears
# the release's TIME (seconds since 1970), owner and group are 0 with no
# names, modes are 644 or 755 whatever the umask, and gzip stores no name
# or time. Setting owners and times needs GNU tar's options, which POSIX's
# pax lacks.
#
# Usage: dist.sh SOURCE_DIR VERSION TIME OUTPUT_DIR; the dist target gives
# them, from packaging/changelog.
set -eu
[ $# -eq 4 ] || { echo "usage: dist.sh SOURCE_DIR VERSION TIME OUTPUT_DIR" >&2; exit 2; }
source_dir=$1 version=$2 time=$3 output_dir=$4
name=html-tavu-$version
fail() { echo "dist: $*" >&2; exit 1; }

command -v git >/dev/null 2>&1 || fail "git is missing: the tarball holds the files git tracks"
tar --version 2>/dev/null | head -n 1 | grep -q 'GNU tar' ||
    fail "GNU tar is missing: it alone sets the files' owners and times (Debian: apt-get install tar)"
command -v gzip >/dev/null 2>&1 || fail "gzip is missing (Debian: apt-get install gzip)"
# The sources must be a checkout's top folder: sources unpacked inside
# another checkout would list that checkout's files, none of them here.
top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null) ||
    fail "$source_dir is no git checkout: the tarball holds the files git tracks"
[ "$(cd "$top" && pwd -P)" = "$(cd "$source_dir" && pwd -P)" ] ||
    fail "$source_dir is no git checkout's top folder, but lies inside $top"

changed=$(git -C "$source_dir" status --porcelain --untracked-files=no)
if [ -n "$changed" ]; then
    echo "dist: the tarball holds these changes, not committed:"
    echo "$changed"
fi

list=$output_dir/.$name.files
part=$output_dir/.$name.tar.part
trap 'rm -f "$list" "$part" "$part.gz"' EXIT
trap 'exit 1' HUP INT TERM
git -C "$source_dir" ls-files -z >"$list"
# GNU tar takes these options in order: each holds for the names after it.
tar -c -f "$part" --format=ustar --no-recursion --transform="s,^,$name/," --mtime="@$time" \
    --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
    -C "$source_dir" --null --files-from="$list"
gzip -9n <"$part" >"$part.gz"
mv -f "$part.gz" "$output_dir/$name.tar.gz"
echo "dist: $output_dir/$name.tar.gz, $(tr -cd '\0' <"$list" | wc -c | tr -d ' ') files"

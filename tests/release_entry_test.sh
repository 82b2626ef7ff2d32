#!/usr/bin/env bash
# How the build reads the release from packaging/changelog's top entry
# (cmake/release.cmake): a table of entries, each with the version, time and
# month it gives or the message that stops configure; then a sweep of
# dates, each read back to the time GNU date wrote it from.
# Usage: release_entry_test.sh CMAKE. Exit 77 means skipped.
set -euo pipefail
cmake=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sweep's reference, and the table's times, are GNU date's.
date -u -d @0 +%s >/dev/null 2>&1 || { echo "GNU date is missing: skipped"; exit 77; }

header='html-tavu (1.0.1) unstable; urgency=medium'
body='\n\n  * A change; with a "[" and a ";", which a CMake list would split on.\n\n'
closing=' -- html_tavu developers <html-tavu@users.noreply.invalid>  '
# An entry closed by the date given, in printf's %b form, as the table is.
entry() { printf '%s' "$header$body$closing$1\\n"; }

# name | the changelog, as printf's %b takes it | what is read, or the message
cases=(
    "the usual entry|$(entry 'Sun, 13 Dec 2026 12:00:00 +0000')|1.0.1 1797163200 December 2026"
    "an older entry below|$(entry 'Sun, 13 Dec 2026 12:00:00 +0000')\n\nhtml-tavu (0.9) unstable; urgency=low\n\n  * Old.\n\n${closing}Thu, 01 Jan 1970 00:00:00 +0000|1.0.1 1797163200 December 2026"
    "one digit for the day, east of UTC|$(entry 'Tue, 1 Dec 2026 05:30:00 +0530')|1.0.1 1796083200 December 2026"
    "west of UTC, the month by the entry's own date|$(entry 'Thu, 31 Dec 2026 23:59:59 -1200')|1.0.1 1798804799 December 2026"
    "the first second|${header}\n\n  * x\n\n${closing}Thu, 01 Jan 1970 00:00:00 +0000|1.0.1 0 January 1970"
    "a leap day|$(entry 'Tue, 29 Feb 2000 12:00:00 +0000')|1.0.1 951825600 February 2000"
    "one number|html-tavu (2) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|2 1797163200 December 2026"
    "four numbers|html-tavu (10.0.20.3) experimental; urgency=low\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|10.0.20.3 1797163200 December 2026"
    "no file|-|changelog: no such file"
    "an empty file||changelog:1: the top entry does not begin with a line of the form \"html-tavu (VERSION) unstable; urgency=medium\""
    "another package|other (1.0.1) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the top entry does not begin with a line of the form \"html-tavu (VERSION) unstable; urgency=medium\""
    "no urgency|html-tavu (1.0.1) unstable\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the top entry does not begin with a line of the form \"html-tavu (VERSION) unstable; urgency=medium\""
    "no version|html-tavu () unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the version \"\" is not one to four numbers without leading zeros, joined by dots, such as 1.0.1"
    "a letter in the version|html-tavu (1.0.1a) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the version \"1.0.1a\" is not one to four numbers without leading zeros, joined by dots, such as 1.0.1"
    "a Debian revision|html-tavu (1.0.1-1) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the version \"1.0.1-1\" is not one to four numbers without leading zeros, joined by dots, such as 1.0.1"
    "five numbers|html-tavu (1.0.1.2.3) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the version \"1.0.1.2.3\" is not one to four numbers without leading zeros, joined by dots, such as 1.0.1"
    "a leading zero|html-tavu (1.01) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the version \"1.01\" is not one to four numbers without leading zeros, joined by dots, such as 1.0.1"
    "an empty number|html-tavu (1..1) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the version \"1..1\" is not one to four numbers without leading zeros, joined by dots, such as 1.0.1"
    "no closing line|${header}${body}|changelog:1: the top entry has no closing line of the form \" -- Name <address>  Sun, 13 Dec 2026 12:00:00 +0000\""
    "the next entry before the closing line|${header}${body}html-tavu (1.0.0) unstable; urgency=medium\n\n${closing}Sun, 13 Dec 2026 12:00:00 +0000|changelog:1: the top entry has no closing line of the form \" -- Name <address>  Sun, 13 Dec 2026 12:00:00 +0000\" before line 5"
    "one space before the date|${header}${body} -- html_tavu developers <a@b.invalid> Sun, 13 Dec 2026 12:00:00 +0000|changelog:5: the closing line is not of the form \" -- Name <address>  Sun, 13 Dec 2026 12:00:00 +0000\""
    "no address|${header}${body} -- html_tavu developers  Sun, 13 Dec 2026 12:00:00 +0000|changelog:5: the closing line is not of the form \" -- Name <address>  Sun, 13 Dec 2026 12:00:00 +0000\""
    "no date|$(entry '')|changelog:5: the date \"\" is not of the form \"Sun, 13 Dec 2026 12:00:00 +0000\""
    "a date of another form|$(entry '2026-12-13 12:00:00')|changelog:5: the date \"2026-12-13 12:00:00\" is not of the form \"Sun, 13 Dec 2026 12:00:00 +0000\""
    "a month in full|$(entry 'Sun, 13 December 2026 12:00:00 +0000')|changelog:5: the date \"Sun, 13 December 2026 12:00:00 +0000\" is not of the form \"Sun, 13 Dec 2026 12:00:00 +0000\""
    "no zone|$(entry 'Sun, 13 Dec 2026 12:00:00')|changelog:5: the date \"Sun, 13 Dec 2026 12:00:00\" is not of the form \"Sun, 13 Dec 2026 12:00:00 +0000\""
    "a space at the end|$(entry 'Sun, 13 Dec 2026 12:00:00 +0000 ')|changelog:5: the date \"Sun, 13 Dec 2026 12:00:00 +0000 \" is not of the form \"Sun, 13 Dec 2026 12:00:00 +0000\""
    "no such day|$(entry 'Thu, 31 Nov 2026 12:00:00 +0000')|changelog:5: the date \"Thu, 31 Nov 2026 12:00:00 +0000\": Nov 2026 has no day 31"
    "day 0|$(entry 'Mon, 0 Nov 2026 12:00:00 +0000')|changelog:5: the date \"Mon, 0 Nov 2026 12:00:00 +0000\": Nov 2026 has no day 0"
    "no leap day in a century|$(entry 'Mon, 29 Feb 2100 12:00:00 +0000')|changelog:5: the date \"Mon, 29 Feb 2100 12:00:00 +0000\": Feb 2100 has no day 29"
    "hour 24|$(entry 'Sun, 13 Dec 2026 24:00:00 +0000')|changelog:5: the date \"Sun, 13 Dec 2026 24:00:00 +0000\" has no such time of day or time zone"
    "minute 60 of a zone|$(entry 'Sun, 13 Dec 2026 12:00:00 +0160')|changelog:5: the date \"Sun, 13 Dec 2026 12:00:00 +0160\" has no such time of day or time zone"
    "the wrong weekday|$(entry 'Mon, 13 Dec 2026 12:00:00 +0000')|changelog:5: the date \"Mon, 13 Dec 2026 12:00:00 +0000\": 13 Dec 2026 is a Sun, not a Mon"
    "before 1970|$(entry 'Wed, 31 Dec 1969 23:59:59 +0000')|changelog:5: the date \"Wed, 31 Dec 1969 23:59:59 +0000\" is before 1970, which a package's time stamps cannot show"
    "before 1970 in UTC|$(entry 'Thu, 01 Jan 1970 00:59:59 +0100')|changelog:5: the date \"Thu, 01 Jan 1970 00:59:59 +0100\" is before 1970, which a package's time stamps cannot show"
)

# Each case in a folder of its own, read there as "changelog", so that
# the messages name the file as they do for the real one.
status=0
for i in "${!cases[@]}"; do
    IFS='|' read -r name text expected <<<"${cases[$i]}"
    mkdir "$work/$i"
    [ "$text" = "-" ] || printf '%b' "$text" >"$work/$i/changelog"
    got=$(cd "$work/$i" && "$cmake" -DCHANGELOG=changelog -P "$here/release_entry.cmake" 2>&1)
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $name: read as \"$got\", not \"$expected\"" >&2
        status=1
    fi
done
echo "table: ${#cases[@]} entries"


# The sweep: every day of years that try the calendar's rules (1970, the
# first; leap years 1972, 2000 and 2400, whose 29 February is a day; 1999,
# 2026 and 2038; 2100, which has none), each at a time of day that moves on
# 7919 seconds a day, local to one of five zones in turn: UTC and four of
# the farthest or oddest offsets. GNU date writes each as the closing line
# has it; the build must read back the time, and the month as written.
years=(1970 1972 1999 2000 2026 2038 2100 2400)
zones=("UTC0 0" "ZZZ-05:30 19800" "ZZZ+12 -43200" "ZZZ-14 50400" "ZZZ+09:30 -34200")
n=0
for year in "${years[@]}"; do
    first=$(date -u -d "$year-01-01" +%s)
    days=$((($(date -u -d "$((year + 1))-01-01" +%s) - first) / 86400))
    for ((day = 0; day < days; day++)); do
        zone=${zones[n % ${#zones[@]}]}
        # The time in UTC whose local time of day in the zone is the day's.
        echo "@$((first + day * 86400 + (n * 7919) % 86400 - ${zone#* }))" >>"$work/zone$((n % ${#zones[@]}))"
        n=$((n + 1))
    done
done
mkdir "$work/sweep"
for i in "${!zones[@]}"; do
    zone=${zones[$i]}
    TZ=${zone% *} LC_ALL=C date -f "$work/zone$i" '+%a, %d %b %Y %H:%M:%S %z|%s %B %Y'
done | {
    n=0
    while IFS='|' read -r closing_date read_back; do
        printf '%s\n\n  * x\n\n%s%s\n' "$header" "$closing" "$closing_date" >"$work/sweep/$n"
        echo "$n: 1.0.1 $read_back"
        n=$((n + 1))
    done
} | sort >"$work/expected"
"$cmake" -DCASES="$work/sweep" -P "$here/release_entry.cmake" 2>&1 | sort >"$work/read"
if ! cmp -s "$work/expected" "$work/read"; then
    diff "$work/expected" "$work/read" | head -n 20 >&2
    echo "FAIL: the dates above were read back wrong (< as GNU date wrote them, > as read)" >&2
    status=1
fi
# What the sweep claims to reach: every day of every year listed, and the
# days around each 29 February, as GNU date counts them.
reached=$(grep -c . "$work/read")
for landmark in "29 Feb 1972" "29 Feb 2000" "29 Feb 2400" "28 Feb 2100" "01 Mar 2100" "31 Dec 2400"; do
    grep -q ", $landmark " "$work"/sweep/* ||
        { echo "FAIL: the sweep never reached $landmark" >&2; status=1; }
done
expected_days=0
for year in "${years[@]}"; do
    expected_days=$((expected_days + $(date -u -d "$year-12-31" +%j)))
done
if [ "$reached" -ne "$expected_days" ] || [ "$(sort -u "$work"/zone* | wc -l)" -ne "$expected_days" ]; then
    echo "FAIL: the sweep read $reached dates, not the $expected_days days of its years" >&2
    status=1
fi
[ "$status" -ne 0 ] ||
    echo "sweep: $reached dates of ${#years[@]} years in ${#zones[@]} zones, each read back as GNU date wrote it"
exit "$status"

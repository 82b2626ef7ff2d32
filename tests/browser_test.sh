#!/usr/bin/env bash
# Opens pages made by the tool in headless Chromium and compares the whole
# document the browser built from each (its DOM, as --dump-dom writes it)
# with the document that HTML's parsing rules give for the page: the
# elements, their attributes, where each line break and space of the page
# lands, and every cell's text. So a stray byte anywhere in the page shows,
# in a cell or as text outside the table. The expected document is made
# here from the rules, not from the tool: each row label and the character
# HTML gives each numeric reference (U+FFFD for 0, surrogates and values
# past U+10FFFF; the Windows-1252 characters for 128 to 159 where it has
# one). Chromium is started once a page; the pages hold control codes, ASCII
# and the Windows-1252 range, surrogates, U+FFFD and characters above
# U+FFFF, and the last code points. The tool writes under a file size cap of
# 1 MiB. Usage: browser_test.sh TOOL. Exit 77 means skipped.
set -euo pipefail
tool=$(realpath "$1")
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "chromium is not installed: skipped"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The file's address, with the bytes an address may not hold as they are
# (such as #, % or ? in TMPDIR) escaped.
file_url() { python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$1"; }

# Prints the DOM that Chromium builds for the page of First $1 and Last $2.
dom_of() {
    local dir=$work/$1-$2
    mkdir "$dir"
    (cd "$dir" && ulimit -f 1024 && "$tool" "$1" "$2")
    timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$(mktemp -d "$work/profile.XXXXXX")" --dump-dom "$(file_url "$dir/tavu.html")" \
        2>/dev/null
}

check() {
    local first=$1 last=$2
    dom_of "$first" "$last" >"$work/dom-$first-$last.html"
    python3 - "$first" "$last" "$work/dom-$first-$last.html" <<'PYTHON'
import sys

first, last, dump = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]

def character(value):
    """The character HTML gives the reference &#value;."""
    if value == 0 or 0xD800 <= value <= 0xDFFF or value > 0x10FFFF:
        return "\ufffd"
    if 0x80 <= value <= 0x9F:
        try:
            return bytes([value]).decode("cp1252")
        except UnicodeDecodeError:  # 81, 8D, 8F, 90 and 9D have none
            return chr(value)
    return chr(value)

def text(characters):
    """Text as the DOM serializer writes it."""
    return (characters.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("\u00a0", "&nbsp;"))

def row(label, cells):
    # The break (LF and four spaces) follows the cell whose value leaves 9
    # modulo 20; for the header, the label 09.
    out = f'<tr align="right"><td>{label}</td>'
    for value, shown in cells:
        out += f"<td>{shown}</td>" + ("\n    " if value % 20 == 9 else "")
    return out + "</tr>\n"

# CR LF reaches the DOM as LF. The table's rows go into the tbody that the
# parser makes; the line breaks between them stay there as text, the empty
# line before </TABLE> too. The page declares no character set: Chromium
# reads it as Shift_JIS, and the corner cell is the ideographic space. The
# line end after </HTML> belongs to the body, and --dump-dom ends with a
# line feed of its own.
expected = '<html><head></head><body>\n<center>\n<table border="">\n<tbody>'
expected += row("\u3000", [(i, f"{i:02d}") for i in range(20)])
for start in range(first, last, 20):
    expected += row(str(start), [(v, text(character(v))) for v in range(start, start + 20)])
expected += "\n</tbody></table>\n</center>\n\n</body></html>\n"

actual = open(dump, encoding="utf-8", newline="").read()
if actual != expected:
    at = next((i for i, (a, e) in enumerate(zip(actual, expected)) if a != e),
              min(len(actual), len(expected)))
    sys.exit(f"First {first}, Last {last}: the document Chromium built differs from the "
             f"rules' at character {at} of {len(actual)} (expected {len(expected)}):\n"
             f"  built:    {actual[max(0, at - 60):at + 60]!r}\n"
             f"  expected: {expected[max(0, at - 60):at + 60]!r}")
rows = len(range(first, last, 20))
print(f"First {first}, Last {last}: the whole document as the rules give it, "
      f"{len(actual)} characters: the header and {rows} rows of 21 cells, no text outside the table")
PYTHON
}

check 0 160
check 55290 55310
check 65530 65600
check 1114100 1114120

#!/usr/bin/env python3
"""Checks what the README, the man page and the Windows readme say about the
tool against runs of it, and their figures against bench/results.md.

- Every example they give, with the figures it is given with: the exit
  status, the rows, the bytes, the first and last value of the table, the
  standard output. Each example is written here with the words that give
  its figures, which must stand in the document as written (white space
  squeezed; the man page as groff renders it); and every command line of the
  form "html_tavu First Last" in any of them must be one of these examples.
- The README's usage text, byte for byte, against the tool's.
- The rounded measurements they copy (browser times, instruction ratios,
  speed-up, memory) against the tables of bench/results.md.

So a word or figure changed in a document, in the tool or in the results
alone fails here. Pages are read through a FIFO as the tool writes them,
counting bytes and rows and keeping both ends, so the 104 GB page of
"html_tavu 0 -1" is run too, in one to three minutes, without touching the
disk. Examples that stop the tool with a file size limit write real files,
at most 1 GiB, removed at once.

Usage: doc_examples.py TOOL"""
import fcntl
import math
import os
import re
import subprocess
import sys
import tempfile
import threading
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
F_SETPIPE_SZ = 1031  # Linux's fcntl command; Python's fcntl module has it from 3.10
README, MAN_PAGE, WINDOWS = "README.md", "docs/html_tavu.1", "packaging/windows-readme.txt.in"
RESULTS = "bench/results.md"
# The messages of statuses 50 and 51, as the documents write them.
NOT_CREATED, NOT_WRITTEN = "ファイルがオープンできません", "ファイルに書き込めません"


@dataclass
class Example:
    document: str  # README, MAN_PAGE or WINDOWS
    args: list  # the arguments as the document writes them
    text: str  # the document's words for it, which hold the figures
    status: int = 0
    rows: int = None
    bytes: int = None
    first_value: int = None
    last_value: int = None
    # Bytes a value in the rows: the page less one of no rows, over the
    # values; compared to as many decimals as the document gives.
    per_value: str = None
    # What stands at tavu.html before the run: None, "folder" or "/dev/full".
    before: str = None
    # Standard output, decoded from Shift_JIS; "usage" for the README's usage
    # text, "shown" for any text; else it must stay empty.
    message: str = None
    # A file size limit, set as the document says: a command in sh before
    # the tool's arguments.
    limit: str = None


# A row of each count of digits from 2 to 10: 280 + 21d bytes.
def row_size_examples(document, text):
    return [Example(document, [str(10**(d - 1)), str(10**(d - 1) + 1)], text, rows=1,
                    bytes=341 + 280 + 21 * d) for d in range(2, 11)]


def per_value_examples(document, text, figures):
    """figures: the bytes a value the text gives, by the values' digits."""
    return [Example(document, [str(10**(d - 1)), str(min(10**d, 10**(d - 1) + 20000))], text,
                    per_value=figure) for d, figure in figures.items()]


EXAMPLES = [
    Example(README, ["0", "1000"],
            "./html_tavu 0 1000 && ls -l tavu.html)\ncmake --workflow --preset test\n```\n\n"
            "The first line builds the tool and writes the page for the code points 0 to\n999",
            rows=50, last_value=999),
    Example(README, ["12352", "12552"],
            "*`html_tavu 12352 12552` in Chromium with `fonts-noto-cjk`: Hiragana and\nKatakana",
            rows=10, last_value=12551),
    Example(README, ["0", "20"], "| `html_tavu 0 20` | 1 | 652 bytes |", rows=1, bytes=652),
    Example(README, ["0", "1000"], "| `html_tavu 0 1000` | 50 | 17,375 bytes |",
            rows=50, bytes=17375),
    Example(README, ["0", "1114112"],
            "| `html_tavu 0 1114112` (every code point) | 55,706 | 22,620,137 bytes (22.6 MB) |",
            rows=55706, bytes=22620137),
    Example(README, ["0", "-1"],
            "| `html_tavu 0 -1` | 214,748,365 | 104,060,032,525 bytes (104 GB) |",
            rows=214748365, bytes=104060032525),
    Example(README, ["0", "-1"],
            "prlimit --fsize=1073741824 html_tavu 0 -1   # stops at 1 GiB: tavu.html is "
            "1,073,741,824 bytes, status 51",
            limit="prlimit --fsize=1073741824", status=51, bytes=1073741824,
            message=NOT_WRITTEN),
    Example(README, ["0", "50000000"], "the 1.1 GB page for `0 50000000`",
            bytes=1108333675),
    Example(MAN_PAGE, ["--", "0", "20"],
            "html_tavu -- 0 20 writes a table with no data rows", rows=0, bytes=341),
    Example(MAN_PAGE, ["4294967294", "4294967295"],
            "a row near 4294967295 holds values up to at most 4294967313",
            rows=1, last_value=4294967313),
    Example(MAN_PAGE, ["0", "-1"],
            "html_tavu 0 -1, an easy slip, asks for the whole 32-bit range: 104060032525 bytes "
            "(104 GB)", bytes=104060032525),
    Example(MAN_PAGE, ["0", "-1"],
            "A file size limit caps the page, and the tool then ends cleanly with status 51 and "
            "its message. prlimit(1), from util-linux, sets it in bytes: prlimit "
            "--fsize=1073741824 html_tavu 0 -1 stops at 1 GiB, with tavu.html exactly "
            "1073741824 bytes long",
            limit="prlimit --fsize=1073741824", status=51, bytes=1073741824,
            message=NOT_WRITTEN),
    Example(MAN_PAGE, ["0", "-1"],
            "512 in sh(1) (dash) and in bash's POSIX mode; there, ulimit -f 1048576 stops the "
            "page at 536870912 bytes",
            limit="ulimit -f 1048576;", status=51, bytes=536870912,
            message=NOT_WRITTEN),
    Example(MAN_PAGE, ["32", "132"],
            "html_tavu 32 132 ASCII from the space (32) to the tilde (126), in five rows; the "
            "last five cells are DEL (127) and the references 128 to 131",
            rows=5, last_value=131),
    Example(MAN_PAGE, ["160", "260"],
            "html_tavu 160 260 The upper half of Latin-1, from the no-break space (160) to ÿ "
            "(255), in five rows; the last four cells are the first letters of Latin "
            "Extended-A, 256 to 259",
            rows=5, last_value=259),
    Example(MAN_PAGE, ["19968", "21968"],
            "html_tavu 19968 21968 The first 2000 CJK Unified Ideographs (U+4E00 on), in 100 "
            "rows", rows=100, last_value=21967),
    Example(MAN_PAGE, ["0", "1114112"],
            "html_tavu 0 1114112 Every code point, U+0000 to U+10FFFF, in 55706 rows: a page of "
            "22620137 bytes (22.6 MB). The last row runs on past U+10FFFF to 1114119",
            rows=55706, bytes=22620137, last_value=1114119),
    # The exit statuses and their messages.
    Example(README, ["0"], "| 1 | First or Last is missing | the usage text below |", status=1,
            message="usage"),
    Example(README, ["0", "20"], "| 50 | `tavu.html` could not be created (a folder in the way, "
            "no permission) | `ファイルがオープンできません` (\"cannot open the file\") |",
            before="folder", status=50, message=NOT_CREATED),
    Example(README, ["0", "20"], "| 51 | writing `tavu.html` failed (a full disk, a file size "
            "limit); the page is cut short | `ファイルに書き込めません` (\"cannot write the file\") |",
            before="/dev/full", status=51, message=NOT_WRITTEN),
    Example(README, ["0", "20"], "| 0 | the page was written in full | nothing |", rows=1),
    # The conversion and the page's size.
    Example(README, ["4294967294", "-1"], "`-` counts back from it: `-1` is 4294967295",
            rows=1, first_value=4294967294),
    Example(README, ["0", "0"], "A row of twenty values of d digits takes 280 + 21d bytes, and "
            "the page 341 bytes more", bytes=341),
    *row_size_examples(README, "A row of twenty values of d digits takes 280 + 21d bytes"),
    Example(MAN_PAGE, ["12abc", "13"], "12abc is 12", rows=1, first_value=12),
    Example(MAN_PAGE, ["-5", "4294967292"], "so -5 is 4294967291", rows=1,
            first_value=4294967291),
    *row_size_examples(MAN_PAGE, "A row of twenty values whose numbers have d digits takes "
                       "280+21d bytes"),
    *per_value_examples(MAN_PAGE, "about 17 bytes a value at three digits, 21 at seven and 24.5 "
                        "at ten", {3: "17", 7: "21", 10: "24.5"}),

    # The Windows readme, as the .zip carries it.
    Example(WINDOWS, ["0", "1114112"], "Every code point (html_tavu 0 1114112) makes 22,620,137 "
            "bytes", bytes=22620137),
    Example(WINDOWS, ["0", "-1"], "html_tavu 0 -1, an easy slip, asks for the whole 32-bit "
            "range: 104,060,032,525 bytes", bytes=104060032525),
    *per_value_examples(WINDOWS, "about 17 bytes a value where the values have three digits, 21 "
                        "at seven digits and 24.5 at ten", {3: "17", 7: "21", 10: "24.5"}),
    Example(WINDOWS, ["0x10", "1"], "No digits means 0, so 0x10 is 0", rows=1, first_value=0),
    Example(WINDOWS, ["1e3", "2"], "1e3 is 1", rows=1, first_value=1),
    Example(WINDOWS, ["--", "1"], "and -- is 0", rows=1, first_value=0),
    Example(WINDOWS, ["4294967296", "1"], "(4294967296 is 0)", rows=1, first_value=0),
    Example(WINDOWS, ["4294967294", "-1"], "counts back from 2^32: -1 is 4294967295", rows=1,
            first_value=4294967294),
    Example(WINDOWS, [" \t\n\v\f\r+7x", "8"], "leading tabs, line feeds, vertical tabs, form "
            "feeds, carriage returns and spaces are skipped (no other character), one + or - is "
            "taken, then decimal digits up to the first other character", rows=1, first_value=7),
    Example(WINDOWS, ["0", "20", "7"], "Arguments after the second are ignored", rows=1,
            bytes=652),
    Example(WINDOWS, ["0", "20"], "0 the page was written in full; nothing is shown", rows=1),
    # The Windows readme only says that the usage text is shown.
    Example(WINDOWS, ["0"], "1 First or Last is missing; the usage text is shown", status=1,
            message="shown"),
    Example(WINDOWS, ["0", "20"], "50 tavu.html could not be created (a folder of that name, no "
            "permission); a message says so", before="folder", status=50,
            message=NOT_CREATED),
    Example(WINDOWS, ["0", "20"], "51 writing or closing tavu.html failed (a full disk); the "
            "page is cut short; a message says so", before="/dev/full", status=51,
            message=NOT_WRITTEN),
]


def squeezed(text):
    return " ".join(text.split())


def says(document_text, words):
    """Whether the document holds the words whole: "1e3 is 1" does not
    stand in "1e3 is 1000", nor "4 to 5" in "4 to 5.5"."""
    whole = r"(?<!\w)(?<!\d[.,])" + re.escape(squeezed(words)) + r"(?!\w)(?![.,]\d)"
    return re.search(whole, document_text) is not None


def document_text(name):
    path = ROOT / name
    if name.endswith(".1"):
        rendered = subprocess.run(
            ["groff", "-man", "-Tutf8", "-rLL=3000n", "-rHY=0", "-P-cbou", str(path)],
            check=True, capture_output=True, text=True).stdout
        return squeezed(rendered)
    return squeezed(path.read_text(encoding="utf-8"))


@dataclass
class Page:
    status: int
    out: bytes
    bytes: int = None
    rows: int = None
    first_value: int = None
    last_value: int = None


# No example's page comes near this: a tool that never stops writing is
# stopped here rather than read for ever.
MAX_PAGE_BYTES = 110 * 10**9


def open_for_reading(fifo, process):
    """Opens the FIFO's reading end once the tool opens its writing end; if
    the tool ends without opening it, the FIFO is opened for writing here
    instead, so the read sees an empty page rather than waiting for ever."""
    opened = []
    opener = threading.Thread(target=lambda: opened.append(os.open(fifo, os.O_RDONLY)))
    opener.start()
    while opener.is_alive():
        opener.join(0.1)
        if opener.is_alive() and process.poll() is not None:
            os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
    return opened[0]


def finish(process, args):
    out, err = process.communicate()
    if err:
        sys.exit(f"FAIL: html_tavu {args!r} wrote {err!r} to standard error")
    return process.returncode, out


def run_into_fifo(tool, args, folder):
    """Runs the tool with the page going into a FIFO that is read here."""
    fifo = folder / "tavu.html"
    os.mkfifo(fifo)
    process = subprocess.Popen([tool, *args], cwd=folder, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    fd = open_for_reading(fifo, process)
    try:
        fcntl.fcntl(fd, F_SETPIPE_SZ, 1 << 20)  # fewer, larger reads
    except OSError:
        pass
    size, row_ends, head, tail = 0, 0, b"", b""
    while chunk := os.read(fd, 1 << 20):
        size += len(chunk)
        # "</TR>" may straddle two reads: count it in the last four bytes of
        # the one before and this one.
        row_ends += (tail[-4:] + chunk).count(b"</TR>")
        head = (head + chunk)[:1024] if len(head) < 1024 else head
        tail = (tail + chunk)[-1024:]
        if size > MAX_PAGE_BYTES:
            process.kill()
            break
    os.close(fd)
    status, out = finish(process, args)
    fifo.unlink()
    first, last = re.search(rb"&#(\d+);", head), re.findall(rb"&#(\d+);", tail)
    return Page(status, out, size, row_ends - 1, int(first.group(1)) if first else None,
                int(last[-1]) if last else None)


def run_over(tool, args, before, folder):
    """Runs the tool with a folder, or a link to /dev/full, at tavu.html."""
    page = folder / "tavu.html"
    page.mkdir() if before == "folder" else page.symlink_to(before)
    process = subprocess.Popen([tool, *args], cwd=folder, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    status, out = finish(process, args)
    page.rmdir() if before == "folder" else page.unlink()
    return Page(status, out)


def run_under_limit(tool, args, limit, folder):
    """Runs the tool in sh under the document's file size limit, into a file."""
    command = f"{limit} {tool} {' '.join(args)}"
    done = subprocess.run(["sh", "-c", command], cwd=folder, capture_output=True)
    page = folder / "tavu.html"
    size = page.stat().st_size
    page.unlink()
    return Page(done.returncode, done.stdout, size)


def usage_text(readme):
    """The README's usage text, with the line ends the tool writes."""
    found = re.search(r"line ends?[^`]*:\n\n```\n(usage: .*?)```\n", readme, re.S)
    return found.group(1).replace("\n", "\r\n").encode("ascii") if found else None


def check_example(example, page, usage, empty_page):
    """The figures the example gives that the page does not bear out."""
    wrong = []
    for figure in ("status", "rows", "bytes", "first_value", "last_value"):
        expected = getattr(example, figure)
        if expected is not None and getattr(page, figure) != expected:
            wrong.append(f"{figure} {getattr(page, figure)}, the document says {expected}")
    if example.per_value is not None:
        decimals = len(example.per_value.partition(".")[2])
        value = (page.bytes - empty_page) / (page.rows * 20)
        if f"{value:.{decimals}f}" != example.per_value:
            wrong.append(f"{value} bytes a value, the document says {example.per_value}")
    if example.message == "usage":
        if usage is None or page.out != usage:
            wrong.append(f"wrote {page.out!r}, the README's usage text is {usage!r}")
    elif example.message == "shown":
        if not page.out:
            wrong.append("wrote nothing, the document says a text is shown")
    elif page.out.decode("shift_jis") != (example.message or ""):
        wrong.append(f"wrote {page.out.decode('shift_jis')!r}, the document says "
                     f"{example.message or 'nothing'!r}")
    return wrong


def results_tables():
    """bench/results.md's tables, by the heading above them: their rows,
    each a list of cells, the header row and the rule left out."""
    tables, heading = {}, None
    for line in (ROOT / RESULTS).read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            heading = line[3:]
        elif line.startswith("|") and not line.startswith("|---"):
            tables.setdefault(heading, []).append([c.strip() for c in line.strip("|").split("|")])
    return {name: rows[1:] for name, rows in tables.items()}


def numbers(cell):
    return [float(n.replace(",", "")) for n in re.findall(r"\d[\d,]*(?:\.\d+)?", cell)]


def measured_claims(tables):
    """The rounded copies of measurements, each with the words that hold it
    and the figures that bench/results.md gives for them."""
    def browser(rows, seconds_a_unit):
        """The range from the shortest to the longest time of every run."""
        times = [t for row in tables["Browsers"] if numbers(row[0])[0] == rows
                 for cell in row[3:] for t in numbers(cell)]
        return (math.floor(min(times) / seconds_a_unit), math.ceil(max(times) / seconds_a_unit))

    def instructions(last, column):
        row = next(r for r in tables["Instructions of a whole run"] if r[0] == str(last))
        return numbers(row[column])[0]

    large = {row[0].split(" (")[0]: row for row in tables["Time and memory of a large page"]}
    into_null = large["page into `/dev/null`"]
    into_file = large["page into a file in `/dev/shm`"]
    peak_kib = numbers(large["peak resident memory, Last 1000000 and Last 50000000"][1])
    return [
        (README, "Chromium took {} to {} seconds for 1,000 rows", browser(1000, 1)),
        (README, "and {} to {} minutes for every code point", browser(55706, 60)),
        (MAN_PAGE, "took {} to {} seconds to draw a page of 1000 rows", browser(1000, 1)),
        (MAN_PAGE, "{} to {} seconds for 5000 rows", browser(5000, 1)),
        (MAN_PAGE, "and {} to {} minutes for every code point", browser(55706, 60)),
        (WINDOWS, "Chromium took {} to {} seconds to draw 1,000 rows", browser(1000, 1)),
        (WINDOWS, "and {} to {} minutes to draw every code point", browser(55706, 60)),
        (README, "A page of 1,000 values costs about {} times the instructions of an empty "
         "program", (f"{instructions(1000, 3) / instructions(1000, 5):.1f}",)),
        (README, "Written into `/dev/null`, the 1.1 GB page for `0 50000000` takes about {} s",
         (f"{numbers(into_null[1])[0] / 1000:.2f}",)),
        (README, "written into a file in memory (tmpfs), the whole run takes about {} s",
         (f"{numbers(into_file[1])[0] / 1000:.2f}",)),
        (README, "some {} times less than a plain `fprintf` writer",
         (f"{round(numbers(into_null[3])[0], -1):.0f}",)),
        # The peak of the page of 0 50000000.
        (README, "in about {} MiB of memory", (f"{peak_kib[1] / 1024:.1f}",)),
    ]


def main():
    tool = str(Path(sys.argv[1]).resolve())
    texts = {name: document_text(name) for name in (README, MAN_PAGE, WINDOWS)}
    usage = usage_text((ROOT / README).read_text(encoding="utf-8"))
    failures = []

    # Every command line "html_tavu First Last" in the documents is an example.
    covered = {(e.document, " ".join(e.args)) for e in EXAMPLES}
    for name, text in texts.items():
        for found in re.finditer(r"html_tavu((?: (?:[-+]?\d+|--)){2,})", text):
            args = found.group(1).strip()
            if (name, args) not in covered:
                failures.append(f"{name} gives 'html_tavu {args}', which nothing here checks")

    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        pages = {}  # each run made once, though several examples give it

        def page_of(args, limit=None, before=None):
            run = (tuple(args), limit, before)
            if run not in pages:
                pages[run] = (run_under_limit(tool, args, limit, folder) if limit else
                              run_over(tool, args, before, folder) if before else
                              run_into_fifo(tool, args, folder))
            return pages[run]

        empty_page = page_of(["0", "0"]).bytes
        for example in EXAMPLES:
            name = f"{example.document}: html_tavu {' '.join(map(repr, example.args))}"
            if not says(texts[example.document], example.text):
                failures.append(f"{name}: the document no longer says "
                                f"'{squeezed(example.text)}'")
                continue
            page = page_of(example.args, example.limit, example.before)
            failures += [f"{name}: {wrong}" for wrong in
                         check_example(example, page, usage, empty_page)]
            said = [f"{figure.replace('_', ' ')} {getattr(page, figure)}"
                    for figure in ("status", "rows", "bytes", "first_value", "last_value")
                    if getattr(example, figure) is not None]
            if example.per_value is not None:
                said.append(f"{example.per_value} bytes a value")
            print(f"{name}{' under ' + example.limit.rstrip(';') if example.limit else ''}"
                  f"{' over ' + example.before if example.before else ''}: {', '.join(said)}")

    claims = measured_claims(results_tables())
    for document, words, figures in claims:
        if not says(texts[document], words.format(*figures)):
            failures.append(f"{document}: bench/results.md gives "
                            f"'{words.format(*figures)}', which the document does not say")
    if failures:
        sys.exit("FAIL: " + "\nFAIL: ".join(failures))
    print(f"all {len(EXAMPLES)} examples of the README, the man page and the Windows readme give "
          f"the figures they are given with, and {len(claims)} measurements they copy agree "
          f"with {RESULTS}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs every example that the README and the man page give and checks the
figures they give for it: the exit status, the rows, the bytes, the last
value of the table. Each example below is written with the text that gives
its figures, which must stand in the document as written (the man page is
read as groff renders it, white space squeezed); and every command line of
the form "html_tavu First Last" in either document must be one of these
examples, so an example that is changed or added without its check here
fails.

Pages are read through a FIFO as the tool writes them, counting bytes and
rows and keeping the end, so the 104 GB page of "html_tavu 0 -1" is run
too, in one to three minutes, without touching the disk. Examples
that stop the tool with a file size limit write real files, at most 1 GiB,
removed at once.

Usage: doc_examples.py TOOL"""
import fcntl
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


@dataclass
class Example:
    document: str  # README.md or docs/html_tavu.1
    args: list  # First and Last as the document writes them
    text: str  # the document's words for it, which hold the figures
    status: int = 0
    rows: int = None
    bytes: int = None
    last_value: int = None
    # A file size limit, set as the document says: a command in sh before
    # the tool's arguments.
    limit: str = None


EXAMPLES = [
    Example("README.md", ["0", "1000"],
            "./html_tavu 0 1000 && ls -l tavu.html)\ncmake --workflow --preset test\n```\n\n"
            "The first line builds the tool and writes the page for the code points 0 to\n999",
            rows=50, last_value=999),
    Example("README.md", ["12352", "12552"],
            "*`html_tavu 12352 12552` in Chromium with `fonts-noto-cjk`: Hiragana and\nKatakana",
            rows=10, last_value=12551),
    Example("README.md", ["0", "20"], "| `html_tavu 0 20` | 1 | 652 bytes |", rows=1, bytes=652),
    Example("README.md", ["0", "1000"], "| `html_tavu 0 1000` | 50 | 17,375 bytes |",
            rows=50, bytes=17375),
    Example("README.md", ["0", "1114112"],
            "| `html_tavu 0 1114112` (every code point) | 55,706 | 22,620,137 bytes (22.6 MB) |",
            rows=55706, bytes=22620137),
    Example("README.md", ["0", "-1"],
            "| `html_tavu 0 -1` | 214,748,365 | 104,060,032,525 bytes (104 GB) |",
            rows=214748365, bytes=104060032525),
    Example("README.md", ["0", "-1"],
            "prlimit --fsize=1073741824 html_tavu 0 -1   # stops at 1 GiB: tavu.html is "
            "1,073,741,824 bytes, status 51",
            limit="prlimit --fsize=1073741824", status=51, bytes=1073741824),
    Example("README.md", ["0", "50000000"], "the 1.1 GB page for `0 50000000`",
            bytes=1108333675),
    Example("docs/html_tavu.1", ["--", "0", "20"],
            "html_tavu -- 0 20 writes a table with no data rows", rows=0, bytes=341),
    Example("docs/html_tavu.1", ["4294967294", "4294967295"],
            "a row near 4294967295 holds values up to at most 4294967313",
            rows=1, last_value=4294967313),
    Example("docs/html_tavu.1", ["0", "-1"],
            "html_tavu 0 -1, an easy slip, asks for the whole 32-bit range: 104060032525 bytes "
            "(104 GB)", bytes=104060032525),
    Example("docs/html_tavu.1", ["0", "-1"],
            "A file size limit caps the page, and the tool then ends cleanly with status 51 and "
            "its message. prlimit(1), from util-linux, sets it in bytes: prlimit "
            "--fsize=1073741824 html_tavu 0 -1 stops at 1 GiB, with tavu.html exactly "
            "1073741824 bytes long",
            limit="prlimit --fsize=1073741824", status=51, bytes=1073741824),
    Example("docs/html_tavu.1", ["0", "-1"],
            "512 in sh(1) (dash) and in bash's POSIX mode; there, ulimit -f 1048576 stops the "
            "page at 536870912 bytes",
            limit="ulimit -f 1048576;", status=51, bytes=536870912),
    Example("docs/html_tavu.1", ["32", "132"],
            "html_tavu 32 132 ASCII from the space (32) to the tilde (126), in five rows; the "
            "last five cells are DEL (127) and the references 128 to 131",
            rows=5, last_value=131),
    Example("docs/html_tavu.1", ["160", "260"],
            "html_tavu 160 260 The upper half of Latin-1, from the no-break space (160) to ÿ "
            "(255), in five rows; the last four cells are the first letters of Latin "
            "Extended-A, 256 to 259",
            rows=5, last_value=259),
    Example("docs/html_tavu.1", ["19968", "21968"],
            "html_tavu 19968 21968 The first 2000 CJK Unified Ideographs (U+4E00 on), in 100 "
            "rows", rows=100, last_value=21967),
    Example("docs/html_tavu.1", ["0", "1114112"],
            "html_tavu 0 1114112 Every code point, U+0000 to U+10FFFF, in 55706 rows: a page of "
            "22620137 bytes (22.6 MB). The last row runs on past U+10FFFF to 1114119",
            rows=55706, bytes=22620137, last_value=1114119),
]


def squeezed(text):
    return " ".join(text.split())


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
    bytes: int
    rows: int
    last_value: int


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
    size, row_ends, tail = 0, 0, b""
    while chunk := os.read(fd, 1 << 20):
        size += len(chunk)
        # "</TR>" may straddle two reads: count it in the last four bytes of
        # the one before and this one.
        row_ends += (tail[-4:] + chunk).count(b"</TR>")
        tail = (tail + chunk)[-1024:]
        if size > MAX_PAGE_BYTES:
            process.kill()
            break
    os.close(fd)
    out, err = process.communicate()
    fifo.unlink()
    if out or err:
        sys.exit(f"FAIL: html_tavu {' '.join(args)} wrote {out!r} and {err!r}")
    values = re.findall(rb"&#(\d+);", tail)
    return Page(process.returncode, size, row_ends - 1, int(values[-1]) if values else None)


def run_under_limit(tool, args, limit, folder):
    """Runs the tool in sh under the document's file size limit, into a file."""
    command = f"{limit} {tool} {' '.join(args)}"
    done = subprocess.run(["sh", "-c", command], cwd=folder, capture_output=True)
    page = folder / "tavu.html"
    size = page.stat().st_size
    page.unlink()
    return Page(done.returncode, size, None, None)


def main():
    tool = str(Path(sys.argv[1]).resolve())
    texts = {name: document_text(name) for name in ("README.md", "docs/html_tavu.1")}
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
        pages = {}  # each run made once, though both documents give it
        for example in EXAMPLES:
            name = f"{example.document}: html_tavu {' '.join(example.args)}"
            if squeezed(example.text) not in texts[example.document]:
                failures.append(f"{name}: the document no longer says "
                                f"'{squeezed(example.text)}'")
                continue
            run = (tuple(example.args), example.limit)
            if run not in pages:
                pages[run] = (run_under_limit(tool, example.args, example.limit, folder)
                              if example.limit else run_into_fifo(tool, example.args, folder))
            page = pages[run]
            said = []
            for figure in ("status", "rows", "bytes", "last_value"):
                expected = getattr(example, figure)
                if expected is None:
                    continue
                actual = getattr(page, figure)
                if actual != expected:
                    failures.append(f"{name}: {figure} {actual}, the document says {expected}")
                said.append(f"{figure.replace('_', ' ')} {actual}")
            print(f"{name}{' under ' + example.limit.rstrip(';') if example.limit else ''}: "
                  f"{', '.join(said)}")
    if failures:
        sys.exit("FAIL: " + "\nFAIL: ".join(failures))
    print(f"all {len(EXAMPLES)} examples of the README and the man page give the figures "
          "they are given with")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints one Markdown table of zarn beside its peers, on generated and real
documents: each row with zarn's figures, the peer's, their ratio, the goal
the row is held to and whether it meets it.

usage: peer_table.py ZARN [--inputs DIR] [--peer-set DIR] [--refman PDF]
                     [--repeat N] [--startup-repeat N] [--timeout SECONDS]
                     [--no-soffice] [--only ROW,...] [--before TABLE.md]

The rows, by the keys --only takes:

  peerset   PDF -> text over a set of real PDFs, one process per file with
            default options, against `mutool draw -F txt`: the total times,
            the ratio of the totals and the files above 1.2x mutool's time;
            then the same with --no-images --no-tables, for information
  doc       DOC -> text, 50,000 paragraphs, against catdoc: time and memory
  xls       XLS -> text, 600,000 cells, against xls2csv: time and memory
  startup   a tiny DOC, a tiny XLS and a 1-page PDF of the repository's test
            data, against catdoc, xls2csv and pdftotext; the goal is held on
            the DOC
  pages     peak memory on a PDF of 5,000 pages, against mutool's, and its
            growth per page from a run on 500 pages of the same kind
  modes     --out json and --out markdown of R's 2,415-page reference
            manual, against zarn's own text output of it
  sheets    ODS and XLSX of 1,000,000 cells: peak memory against
            LibreOffice's conversion to CSV, and the time at 1,000,000
            cells over the time at 100,000
  markdown  a Markdown file of 100 MB: peak memory against the input's size

Each figure is the median of --repeat runs (default 3; start-up takes
--startup-repeat, default 21), one process per run, the commands of a row in
turn so that a slow spell of the machine touches each alike; a run past
--timeout seconds (default 600) is killed and counts for nothing. Peak
memory is the largest resident set, read through GNU time (see
pdf_text_peers.py). A peer that is not installed leaves its row without a
ratio, and a row whose input cannot be had says why below the table.

Generated inputs are taken from --inputs DIR (default
build/bench/data/table) and made there when missing: large50k.docx,
cells600k.xls, cells1m.xlsx and cells100k.xlsx with Debian's python3-docx,
xlwt and openpyxl (make_large_docx.py, make_large_xls.py,
make_large_xlsx.py); pages5000.pdf and pages500.pdf with make_large_pdf.py;
md100.md with make_large_markdown.py; large50k.doc, cells1m.ods and
cells100k.ods by LibreOffice's conversions of the DOCX and XLSX files when
soffice is installed (--no-soffice leaves LibreOffice out as a timed peer,
not as a converter), and without soffice by make_large_doc.py and
make_large_ods.py instead. The peer set (--peer-set, default
DIR/peerset) is made by make_peer_set.py when missing. The manual is
--refman, by default DIR/refman.pdf when there, else R's own copy.

--before TABLE.md adds the zarn figures and ratios of an earlier run's
table beside the new ones, row by row.

  python3 bench/peer_table.py build/release/app/zarn --inputs /tmp/b60 --peer-set /tmp/peerset > table.md
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from office_peers import soffice_command  # noqa: E402
from pdf_text_peers import TIME_FLAG, Cell, Runner, alternate, find_pdfs, mutool_text  # noqa: E402

REPO = os.path.dirname(HERE)
# Debian's python3-docx, openpyxl and xlwt load under the system Python.
SYSTEM_PYTHON = "/usr/bin/python3"
R_MANUAL = "/usr/share/R/doc/manual/refman.pdf"
# Tiny documents of the test data whose reading costs next to nothing, so
# the time is the program's start-up.
TINY = (("DOC", "doc/tests/data/features.doc", "catdoc"),
        ("XLS", "xls/tests/data/xlwt.xls", "xls2csv"),
        ("PDF", "pdf/tests/data/table.pdf", "pdftotext"))
ROWS = ("peerset", "doc", "xls", "startup", "pages", "modes", "sheets", "markdown")

# The goals.
PEER_SET_RATIO = 0.7
DOC_TIME, DOC_MEMORY = 1.0, 4.0
XLS_TIME, XLS_MEMORY = 1.0, 3.0
STARTUP = 1.2
PAGES_MEMORY = 2.0
# Ten times the pages may cost at most this much more peak memory: a reader
# that keeps nothing per page stays within it, one that keeps a few KB of
# every page does not.
PAGES_FLAT = 1.25
MODES = 1.3
SHEETS_MEMORY = 1.0
# Ten times the cells may take at most this factor over ten times the time
# (start-up makes a linear reader come in under ten).
SHEETS_LINEAR = 1.25
MARKDOWN_MEMORY = 2.0

# One line of the table. meets is True, False or None (not judged: a figure
# is missing or the row is for information).
Row = collections.namedtuple("Row", "job zarn peer ratio goal meets")
COLUMNS = ("job", "zarn", "peer", "ratio now", "goal", "meets")


# Figures and verdicts. A Cell with no finished run has None figures, and
# every ratio or check on it is None too.

def ratio(ours, theirs):
    if ours is None or theirs is None or theirs <= 0:
        return None
    return ours / theirs


def at_most(value, limit):
    return None if value is None else value <= limit


def judge(*checks):
    """False when a check fails, None when none fails but one is unknown."""
    if any(check is False for check in checks):
        return False
    if any(check is None for check in checks):
        return None
    return True


def seconds_text(seconds):
    return "-" if seconds is None else "%.2f s" % seconds


def ms_text(seconds):
    return "-" if seconds is None else "%.1f ms" % (seconds * 1000)


def mb_text(mb):
    if mb is None:
        return "-"
    return "%.0f MB" % mb if mb >= 100 else "%.1f MB" % mb


def times_text(value):
    return "-" if value is None else "%.2fx" % value


def time_and_memory(cell):
    return "%s, %s" % (seconds_text(cell.seconds), mb_text(cell.peak_mb))


def meets_text(meets):
    return {True: "yes", False: "no", None: "-"}[meets]


# Rows from figures.

def peer_set_row(job, pairs, goal):
    """pairs: (zarn Cell, mutool Cell or None) of each file. The totals are
    over the files both finished; with goal False the row is informational."""
    both = [(z, m) for z, m in pairs if z.seconds is not None and m is not None and m.seconds is not None]
    has_mutool = any(m is not None for _, m in pairs)
    if has_mutool:
        zarn_total = sum(z.seconds for z, _ in both)
        mutool_total = sum(m.seconds for _, m in both)
    else:
        zarn_total = sum(z.seconds for z, _ in pairs if z.seconds is not None)
        mutool_total = None
    counted = len(both) if has_mutool else sum(z.seconds is not None for z, _ in pairs)
    zarn = seconds_text(zarn_total)
    if counted < len(pairs):
        zarn += " (%d of %d files)" % (counted, len(pairs))
    if not has_mutool:
        return Row(job, zarn, "mutool not installed", "-", goal_text(goal), None)
    total = ratio(zarn_total, mutool_total)
    above = sum(z.seconds / m.seconds > TIME_FLAG for z, m in both if m.seconds > 0)
    shown = "%s (%d %s above %.1fx)" % (times_text(total), above, "file" if above == 1 else "files", TIME_FLAG)
    meets = judge(at_most(total, PEER_SET_RATIO), above == 0) if goal else None
    return Row(job, zarn, "mutool " + seconds_text(mutool_total), shown, goal_text(goal), meets)


def goal_text(goal):
    return "<= %.1f, no file above %.1fx" % (PEER_SET_RATIO, TIME_FLAG) if goal else "(informational)"


def time_memory_row(job, zarn, peer_name, peer, time_goal, memory_goal):
    """zarn's time and memory over a peer's (None when it is not installed)."""
    goal = "<= %.1fx time, <= %.1fx memory" % (time_goal, memory_goal)
    if peer is None:
        return Row(job, time_and_memory(zarn), peer_name + " not installed", "-", goal, None)
    time_ratio = ratio(zarn.seconds, peer.seconds)
    memory_ratio = ratio(zarn.peak_mb, peer.peak_mb)
    return Row(job, time_and_memory(zarn), "%s %s" % (peer_name, time_and_memory(peer)),
               "time %s, memory %s" % (times_text(time_ratio), times_text(memory_ratio)), goal,
               judge(at_most(time_ratio, time_goal), at_most(memory_ratio, memory_goal)))


def startup_row(job, measured):
    """measured: (kind, zarn Cell, peer name, peer Cell or None) of each tiny
    file, the DOC first: its ratio to catdoc is the one judged."""
    zarn = " / ".join("%s %s" % (kind, ms_text(z.seconds)) for kind, z, _, _ in measured)
    peers = " / ".join("%s %s" % (name, ms_text(p.seconds) if p else "not installed")
                       for _, _, name, p in measured)
    ratios = [ratio(z.seconds, p.seconds if p else None) for _, z, _, p in measured]
    shown = ", ".join("%s %s" % (kind, times_text(r)) for (kind, _, _, _), r in zip(measured, ratios))
    goal = "<= %.1fx %s (tiny %s)" % (STARTUP, measured[0][2], measured[0][0])
    return Row(job, zarn, peers, shown, goal, at_most(ratios[0], STARTUP))


def pages_row(job, large, small, mutool, pages):
    """large and small: zarn on the PDFs of pages[1] and pages[0] pages;
    mutool: on the large one (None when it is not installed)."""
    growth = None
    if large.peak_mb is not None and small.peak_mb is not None:
        growth = (large.peak_mb - small.peak_mb) * 1024 / (pages[1] - pages[0])
    zarn = "%s (%s pages: %s; %s per page)" % (
        mb_text(large.peak_mb), "{:,}".format(pages[0]), mb_text(small.peak_mb),
        "-" if growth is None else "%+.2f KB" % growth)
    flat = ratio(large.peak_mb, small.peak_mb)
    goal = "flat in the page count (%s pages <= %.2fx %s pages), <= %.0fx mutool" % (
        "{:,}".format(pages[1]), PAGES_FLAT, "{:,}".format(pages[0]), PAGES_MEMORY)
    memory = ratio(large.peak_mb, mutool.peak_mb) if mutool else None
    peer = "mutool %s" % mb_text(mutool.peak_mb) if mutool else "mutool not installed"
    shown = "memory %s, %s/%s pages %s" % (times_text(memory), "{:,}".format(pages[1]), "{:,}".format(pages[0]),
                                            times_text(flat))
    return Row(job, zarn, peer, shown, goal, judge(at_most(memory, PAGES_MEMORY), at_most(flat, PAGES_FLAT)))


def sheets_row(job, large, small, soffice, cells, soffice_note):
    """large and small: zarn on the workbooks of cells[1] and cells[0]
    cells; soffice: LibreOffice on the large one, None with soffice_note
    saying why not."""
    scale = cells[1] / cells[0]
    zarn = "%s, %s; %s cells: %s" % (seconds_text(large.seconds), mb_text(large.peak_mb), short_count(cells[0]),
                                     seconds_text(small.seconds))
    memory = ratio(large.peak_mb, soffice.peak_mb) if soffice else None
    growth = ratio(large.seconds, small.seconds)
    peer = "LibreOffice %s" % time_and_memory(soffice) if soffice else soffice_note
    shown = "memory %s, time %s/%s %s" % (times_text(memory), short_count(cells[1]), short_count(cells[0]),
                                          times_text(growth))
    goal = "<= %.0fx LibreOffice's memory, linear time (<= %.1fx)" % (SHEETS_MEMORY, scale * SHEETS_LINEAR)
    return Row(job, zarn, peer, shown, goal,
               judge(at_most(memory, SHEETS_MEMORY), at_most(growth, scale * SHEETS_LINEAR)))


def short_count(n):
    if n % 1_000_000 == 0:
        return "%dM" % (n // 1_000_000)
    if n % 1000 == 0:
        return "%dk" % (n // 1000)
    return str(n)


def markdown_row(job, zarn, input_bytes):
    input_mb = input_bytes / (1 << 20)
    memory = ratio(zarn.peak_mb, input_mb)
    return Row(job, time_and_memory(zarn), "input %s" % mb_text(input_mb), "memory %s the input" % times_text(memory),
               "<= %.0fx the input" % MARKDOWN_MEMORY, at_most(memory, MARKDOWN_MEMORY))


def skipped_row(job, goal):
    return Row(job, "skipped", "-", "-", goal, None)


# The table as Markdown, and back.

def escape(text):
    return text.replace("|", "\\|")


def render_table(rows, before=None):
    """The rows as a Markdown table, its columns padded to line up. With
    `before` (job -> column -> text, from parse_table), an earlier run's
    zarn figures and ratios stand beside the new ones."""
    header = list(COLUMNS)
    lines = []
    for row in rows:
        cells = [row.job, row.zarn, row.peer, row.ratio, row.goal, meets_text(row.meets)]
        if before is not None:
            earlier = before.get(row.job, {})
            cells[2:2] = [earlier.get("zarn", "-")]
            cells[5:5] = [earlier.get("ratio now", "-")]
        lines.append([escape(cell) for cell in cells])
    if before is not None:
        header[2:2] = ["zarn before"]
        header[5:5] = ["ratio before"]
    widths = [max(len(cell) for cell in column) for column in zip(header, *lines)]

    def line(cells):
        return "| " + " | ".join(cell.ljust(width) for cell, width in zip(cells, widths)) + " |"

    out = [line(header), "|" + "|".join("-" * (width + 2) for width in widths) + "|"]
    return "\n".join(out + [line(cells) for cells in lines])


def parse_table(text):
    """job -> column -> text of the first Markdown table in `text`, such as
    render_table writes."""
    table = {}
    header = None
    for raw in text.splitlines():
        raw = raw.strip()
        if not raw.startswith("|"):
            if header is not None:
                break
            continue
        cells = [cell.strip().replace("\\|", "|") for cell in re.split(r"(?<!\\)\|", raw)[1:-1]]
        if header is None:
            header = cells
        elif not all(re.fullmatch(r":?-+:?", cell) for cell in cells):
            table[cells[0]] = dict(zip(header, cells))
    return table


# Inputs.

Script = collections.namedtuple("Script", "script python args")
# A conversion by LibreOffice; `stand_in`, when given, is the generator used
# instead while LibreOffice is not installed.
Conversion = collections.namedtuple("Conversion", "source filter stand_in", defaults=(None,))
GENERATED = {
    "large50k.docx": Script("make_large_docx.py", SYSTEM_PYTHON, [50_000]),
    "large50k.doc": Conversion("large50k.docx", "doc:MS Word 97",
                               Script("make_large_doc.py", sys.executable, [50_000])),
    "cells600k.xls": Script("make_large_xls.py", SYSTEM_PYTHON, [600_000]),
    "cells1m.xlsx": Script("make_large_xlsx.py", SYSTEM_PYTHON, [1_000_000]),
    "cells100k.xlsx": Script("make_large_xlsx.py", SYSTEM_PYTHON, [100_000]),
    "cells1m.ods": Conversion("cells1m.xlsx", "ods", Script("make_large_ods.py", sys.executable, [1_000_000])),
    "cells100k.ods": Conversion("cells100k.xlsx", "ods", Script("make_large_ods.py", sys.executable, [100_000])),
    "pages5000.pdf": Script("make_large_pdf.py", sys.executable, [5000]),
    "pages500.pdf": Script("make_large_pdf.py", sys.executable, [500]),
    "md100.md": Script("make_large_markdown.py", sys.executable, [100]),
}
# Seconds a generator or conversion may take.
MAKE_TIMEOUT = 3600


def write_markdown(path, megabytes):
    """A stand-in for make_large_markdown.py while it is missing: sections
    of headings, paragraphs with emphasis, links and code, nested lists,
    quotes, fenced code and pipe tables, to `megabytes` MB."""
    words = ("reader layout table column page heading span font glyph stream chunk index token "
             "record output writer option format manual").split()
    target = megabytes * (1 << 20)
    written = 0
    with open(path, "w") as out:
        section = 0
        while written < target:
            w = [words[(section * 7 + k * 3) % len(words)] for k in range(12)]
            block = (
                f"## Section {section}: the {w[0]} {w[1]}\n\n"
                f"The {w[2]} keeps the **{w[3]}** of each {w[4]}, with *{w[5]}* and `{w[6]}` beside it; "
                f"see [the {w[7]}](docs/{w[8]}.md#{w[9]}).\n"
                f"A second line of the paragraph names {w[10]}, {w[11]} and {w[0]}.\n\n"
                f"- {w[1]} {w[2]}\n  - {w[3]} with `{w[4]}`\n  - {w[5]}\n- {w[6]}\n\n"
                f"> A note on {w[7]}: {w[8]} {w[9]}.\n\n"
                f"```\nzarn --out {w[10]} {w[11]}.pdf\n```\n\n"
                f"| option | meaning |\n|---|---|\n| --{w[0]} | {w[1]} {w[2]} |\n| --{w[3]} | {w[4]} |\n\n")
            out.write(block)
            written += len(block)
            section += 1


class Inputs:
    """The generated inputs in one directory, each made when first asked
    for and missing; why one cannot be had is kept in `failed`."""

    def __init__(self, directory, soffice_installed):
        self.directory = directory
        self.soffice = soffice_installed
        self.failed = {}
        self.notes = []

    def get(self, name):
        """The path of `name`, or None when it cannot be made."""
        path = os.path.join(self.directory, name)
        if os.path.exists(path):
            return path
        if name in self.failed:
            return None
        os.makedirs(self.directory, exist_ok=True)
        how = GENERATED[name]
        print("[inputs] making %s" % path, file=sys.stderr, flush=True)
        if isinstance(how, Conversion):
            why = self.convert(how, path)
        else:
            why = self.generate(how, path)
        if why:
            self.failed[name] = why
            return None
        return path

    def why_not(self, name):
        return "%s: %s" % (name, self.failed.get(name, "missing"))

    def generate(self, how, path):
        script = os.path.join(HERE, how.script)
        # Written under a name of its own and renamed, so that a run cut
        # short leaves no partial input to be taken next time.
        part = os.path.join(self.directory, ".part-" + os.path.basename(path))
        if not os.path.exists(script) and how.script == "make_large_markdown.py":
            write_markdown(part, *how.args)
            os.replace(part, path)
            self.notes.append("%s: made by peer_table.py's own simple generator, as %s is missing" % (
                os.path.basename(path), how.script))
            return None
        why = run_maker([how.python, script, part, *map(str, how.args)])
        if why:
            if os.path.exists(part):
                os.unlink(part)
            return why
        os.replace(part, path)
        return None

    def convert(self, how, path):
        if not self.soffice and how.stand_in:
            why = self.generate(how.stand_in, path)
            if not why:
                self.notes.append("%s: made by %s, as LibreOffice (soffice) is not installed" % (
                    os.path.basename(path), os.path.basename(how.stand_in.script)))
            return why
        if not self.soffice:
            return "needs LibreOffice (soffice), which is not installed"
        source = self.get(how.source)
        if source is None:
            return "its source " + self.why_not(how.source)
        with tempfile.TemporaryDirectory(prefix="peer_table.", dir=self.directory) as work:
            # A profile of its own, so another LibreOffice running under
            # the same user does not take the conversion over.
            why = run_maker(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                             "--headless", "--convert-to", how.filter, "--outdir", work, source],
                            env=dict(os.environ, HOME=work))
            made = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + os.path.splitext(path)[1])
            if why or not os.path.exists(made):
                return why or "LibreOffice wrote no file"
            os.replace(made, path)
        return None


def run_maker(command, env=None):
    """None when `command` succeeds, else the last line it wrote."""
    try:
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                                timeout=MAKE_TIMEOUT)
    except subprocess.TimeoutExpired:
        return "timed out"
    except OSError as error:
        return str(error)
    if result.returncode == 0:
        return None
    lines = result.stderr.decode("utf-8", "replace").strip().splitlines()
    return "exit %d%s" % (result.returncode, ": " + lines[-1] if lines else "")


# Measuring each row.

class Bench:
    """Measures the rows, one process at a time, and gathers the notes
    printed below the table."""

    def __init__(self, args, runner, inputs):
        self.zarn = args.zarn
        self.args = args
        self.runner = runner
        self.inputs = inputs
        self.notes = []
        self.profile = None

    def medians(self, label, commands, repeat=None):
        """name -> Cell of each command (name -> argv, or None for a peer
        that is not installed), noting runs that did not end well."""
        print("[%s] %s" % (label, ", ".join(name for name, c in commands.items() if c)), file=sys.stderr,
              flush=True)
        runs = alternate(self.runner, {name: c for name, c in commands.items() if c},
                         repeat or self.args.repeat)
        cells = {name: Cell(r) for name, r in runs.items()}
        for name, cell in cells.items():
            if cell.status != "ok":
                self.notes.append("%s: %s ended %s" % (label, name, cell.status))
        return {name: cells.get(name) for name in commands}

    def peer(self, name, command):
        return command if shutil.which(name) else None

    def need(self, job, *names):
        """The paths of the named inputs, or None after noting the skip."""
        paths = [self.inputs.get(name) for name in names]
        if all(paths):
            return paths
        missing = [name for name, path in zip(names, paths) if not path]
        self.notes.append("%s: skipped, %s" % (job, "; ".join(self.inputs.why_not(n) for n in missing)))
        return None

    def peerset(self):
        jobs = ("PDF -> text, %d varied real PDFs, one process per file, default options",
                "the same with `--no-images --no-tables`")
        directory = self.args.peer_set or os.path.join(self.inputs.directory, "peerset")
        if not os.path.isdir(directory) or not find_pdfs([directory]):
            print("[inputs] making the peer set in %s" % directory, file=sys.stderr, flush=True)
            why = run_maker([sys.executable, os.path.join(HERE, "make_peer_set.py"), directory])
            if why:
                self.notes.append("peer set: could not be made in %s: %s" % (directory, why))
        pdfs = find_pdfs([directory]) if os.path.isdir(directory) else []
        if not pdfs:
            self.notes.append("peer set: no PDF in %s" % directory)
            return [skipped_row(jobs[0] % 0, goal_text(True)), skipped_row(jobs[1], goal_text(False))]
        mutool = shutil.which("mutool")
        default, lean = [], []
        for index, (path, name) in enumerate(pdfs, 1):
            cells = self.medians("peerset %d/%d %s" % (index, len(pdfs), name), {
                "zarn": [self.zarn, path],
                "lean": [self.zarn, "--no-images", "--no-tables", path],
                "mutool": mutool_text(path) if mutool else None,
            })
            default.append((cells["zarn"], cells["mutool"]))
            lean.append((cells["lean"], cells["mutool"]))
        self.notes.append("peer set: %s" % directory)
        return [peer_set_row(jobs[0] % len(pdfs), default, True), peer_set_row(jobs[1], lean, False)]

    def office(self, key, job, name, peer, time_goal, memory_goal):
        goal = "<= %.1fx time, <= %.1fx memory" % (time_goal, memory_goal)
        paths = self.need(job, name)
        if not paths:
            return [skipped_row(job, goal)]
        cells = self.medians(key, {"zarn": [self.zarn, paths[0]], peer: self.peer(peer, [peer, paths[0]])})
        return [time_memory_row(job, cells["zarn"], peer, cells[peer], time_goal, memory_goal)]

    def startup(self):
        commands = {}
        for kind, path, peer in TINY:
            path = os.path.join(REPO, path)
            commands["zarn " + kind] = [self.zarn, path]
            argv = [peer, path, "/dev/null"] if peer == "pdftotext" else [peer, path]
            commands[peer] = self.peer(peer, argv)
        cells = self.medians("startup", commands, self.args.startup_repeat)
        measured = [(kind, cells["zarn " + kind], peer, cells[peer]) for kind, _, peer in TINY]
        return [startup_row("start-up, tiny DOC / XLS / 1-page PDF", measured)]

    def pages(self):
        job = "PDF of 5,000 pages -> text, peak memory"
        paths = self.need(job, "pages5000.pdf", "pages500.pdf")
        if not paths:
            return [skipped_row(job, "flat in the page count, <= %.0fx mutool" % PAGES_MEMORY)]
        large, small = paths
        cells = self.medians("pages", {"zarn 5000": [self.zarn, large], "zarn 500": [self.zarn, small],
                                       "mutool": self.peer("mutool", mutool_text(large))})
        return [pages_row(job, cells["zarn 5000"], cells["zarn 500"], cells["mutool"], (500, 5000))]

    def modes(self):
        path = self.args.refman or os.path.join(self.inputs.directory, "refman.pdf")
        if not self.args.refman and not os.path.exists(path):
            path = R_MANUAL
        jobs = ["--out %s, the %s-page manual" % (mode, "2,415") for mode in ("json", "markdown")]
        if not os.path.exists(path):
            self.notes.append("--out json / markdown: skipped, %s does not exist (r-doc-pdf)" % path)
            return [skipped_row(job, "<= %.1fx time and memory of text" % MODES) for job in jobs]
        cells = self.medians("modes", {"text": [self.zarn, path], "json": [self.zarn, "--out", "json", path],
                                       "markdown": [self.zarn, "--out", "markdown", path]})
        self.notes.append("manual: %s" % path)
        return [time_memory_row(job, cells[mode], "text", cells["text"], MODES, MODES)
                for job, mode in zip(jobs, ("json", "markdown"))]

    def sheets(self):
        rows = []
        for kind in ("ods", "xlsx"):
            job = "%s, 1M cells: peak memory, and time at 100k vs 1M cells" % kind.upper()
            names = ("cells1m." + kind, "cells100k." + kind)
            paths = self.need(job, *names)
            if not paths:
                rows.append(skipped_row(job, "<= %.0fx LibreOffice's memory, linear time" % SHEETS_MEMORY))
                continue
            large, small = paths
            soffice, note = None, None
            if self.args.no_soffice:
                note = "LibreOffice left out (--no-soffice)"
            elif not shutil.which("soffice"):
                note = "LibreOffice not installed"
            else:
                soffice = soffice_command(self.soffice_profile(), large)
            cells = self.medians("sheets " + kind, {"zarn 1M": [self.zarn, large], "zarn 100k": [self.zarn, small],
                                                    "soffice": soffice})
            rows.append(sheets_row(job, cells["zarn 1M"], cells["zarn 100k"], cells["soffice"],
                                   (100_000, 1_000_000), note))
        return rows

    def soffice_profile(self):
        """LibreOffice's own profile for the timed runs, filled by one
        untimed run first so that its setup is not timed."""
        if self.profile is None:
            self.profile = tempfile.mkdtemp(prefix="peer_table.soffice.")
            self.runner.run(soffice_command(self.profile, os.path.join(REPO, "xls/tests/data/xlwt.xls")))
        return self.profile

    def markdown(self):
        job = "Markdown 100 MB -> text, peak memory"
        paths = self.need(job, "md100.md")
        if not paths:
            return [skipped_row(job, "<= %.0fx the input" % MARKDOWN_MEMORY)]
        cells = self.medians("markdown", {"zarn": [self.zarn, paths[0]]})
        return [markdown_row(job, cells["zarn"], os.path.getsize(paths[0]))]

    def row(self, key):
        if key == "peerset":
            return self.peerset()
        if key == "doc":
            return self.office(key, "DOC -> text, 50k paragraphs", "large50k.doc", "catdoc", DOC_TIME, DOC_MEMORY)
        if key == "xls":
            return self.office(key, "XLS -> text, 600k cells", "cells600k.xls", "xls2csv", XLS_TIME, XLS_MEMORY)
        return getattr(self, key)()

    def close(self):
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def parse_rows(text):
    keys = [key.strip() for key in text.split(",") if key.strip()]
    unknown = [key for key in keys if key not in ROWS]
    if unknown:
        raise argparse.ArgumentTypeError("unknown row %s (rows: %s)" % (", ".join(unknown), ", ".join(ROWS)))
    return [key for key in ROWS if key in keys]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("zarn")
    parser.add_argument("--inputs", default=os.path.join(REPO, "build/bench/data/table"),
                        help="directory of the generated inputs, made there when missing")
    parser.add_argument("--peer-set", help="directory of real PDFs (default INPUTS/peerset)")
    parser.add_argument("--refman", help="R's reference manual (default INPUTS/refman.pdf, else R's)")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each command (median)")
    parser.add_argument("--startup-repeat", type=int, default=21, help="runs of each start-up command (median)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds before a run is killed")
    parser.add_argument("--no-soffice", action="store_true", help="leave LibreOffice out as a timed peer")
    parser.add_argument("--only", type=parse_rows, default=list(ROWS), help="rows to run: " + ",".join(ROWS))
    parser.add_argument("--before", metavar="TABLE.md", help="an earlier run's output, shown beside")
    args = parser.parse_args()
    if args.repeat < 1 or args.startup_repeat < 1:
        parser.error("--repeat and --startup-repeat must be at least 1")
    if not os.access(args.zarn, os.X_OK):
        parser.error("%s is not an executable" % args.zarn)
    args.zarn = os.path.abspath(args.zarn)
    before = None
    if args.before:
        with open(args.before) as table:
            before = parse_table(table.read())

    runner = Runner(args.timeout)
    bench = Bench(args, runner, Inputs(args.inputs, shutil.which("soffice") is not None))
    rows = []
    try:
        for key in args.only:
            rows += bench.row(key)
    finally:
        runner.close()
        bench.close()
    print(render_table(rows, before))
    print()
    print("zarn: %s; median of %d runs (start-up: %d), one process at a time, the commands of a row in turn; "
          "peak memory is the largest resident set." % (args.zarn, args.repeat, args.startup_repeat))
    for note in filter(None, [runner.note(), *bench.inputs.notes, *bench.notes]):
        print("- " + note)


if __name__ == "__main__":
    main()

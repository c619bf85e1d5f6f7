#!/usr/bin/env python3
"""Times zarn against pandoc, antiword, catdoc, xls2csv, catppt and LibreOffice on Office
and OpenDocument files (.docx, .doc, .odt, .xlsx, .xls, .ods, .pptx, .ppt,
.odp): the best wall time and the lowest peak memory of several runs of each
tool on each file.

usage: office_peers.py ZARN PATH... [--repeat N] [--timeout SECONDS]
                       [--no-soffice] [--zarn-arg ARG]...

Each PATH is a document or a directory, searched recursively for these
extensions. Every file is run, one process per run, by

  zarn     zarn FILE > /dev/null
  pandoc   pandoc -t plain FILE -o /dev/null     .docx and .odt only
  antiword antiword FILE > /dev/null             .doc only
  catdoc   catdoc FILE > /dev/null               .doc only
  xls2csv  xls2csv FILE > /dev/null              .xls only
  catppt   catppt FILE > /dev/null               .ppt only
  soffice  soffice --headless --cat FILE > /dev/null                  .docx, .doc, .odt
           soffice --headless --convert-to csv --outdir TMP FILE       .xlsx, .xls, .ods
           soffice --headless --convert-to odp --outdir TMP FILE       .pptx, .ppt
           soffice --headless --convert-to pptx --outdir TMP FILE      .odp

A workbook is timed by the conversion a peer of zarn's sheet text is: its
first sheet written as CSV, into a temporary directory. LibreOffice has no
text export for presentations, so a deck is timed by its conversion to ODP:
a full read of every slide, with more writing than text would need; an ODP
deck goes to PPTX instead, as its conversion to ODP would be a plain save.
antiword and catdoc read only Word 97-2003 documents, each to text on
standard output; xls2csv (catdoc's sibling) only Excel 97-2003 workbooks,
every sheet as CSV on standard output; catppt (another sibling) only
PowerPoint 97-2003 decks, every slide's text on standard output.

--repeat times each (default 5), the tools in turn, so a slow spell of the
machine touches each alike. LibreOffice runs with a profile of its own in a
temporary directory, made by one untimed run first, so the first start's
setup is not timed. --no-soffice leaves it out (each run costs a second or
more of start-up). A peer that is not installed is skipped with a note.

Before timing, zarn is run once on the file: when it exits with an error
(its reader for the format may not exist yet) the row says so and shows its
message instead of a time; a run ended by a signal is reported as a crash.
Peak memory is read through GNU time when it is installed (see
pdf_text_peers.py for why). The summary gives zarn's time and memory over
each peer's, file by file.

  /usr/bin/python3 bench/make_large_docx.py /tmp/large.docx
  python3 bench/office_peers.py build/release/app/zarn /tmp/large.docx
  soffice --headless --convert-to 'doc:MS Word 97' --outdir /tmp /tmp/large.docx
  python3 bench/office_peers.py build/release/app/zarn /tmp/large.doc
  /usr/bin/python3 bench/make_large_xls.py /tmp/large.xls
  python3 bench/office_peers.py build/release/app/zarn /tmp/large.xls
  python3 bench/make_large_fodp.py /tmp/large.fodp
  soffice --headless --convert-to pptx --outdir /tmp /tmp/large.fodp
  python3 bench/office_peers.py build/release/app/zarn /tmp/large.pptx
  soffice --headless --convert-to ppt --outdir /tmp /tmp/large.fodp
  python3 bench/office_peers.py build/release/app/zarn /tmp/large.ppt
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile

from pdf_text_peers import Runner, alternate, peer_installed

EXTENSIONS = (".docx", ".doc", ".odt", ".xlsx", ".xls", ".ods", ".pptx", ".ppt", ".odp")
SPREADSHEETS = (".xlsx", ".xls", ".ods")
PRESENTATIONS = (".pptx", ".ppt", ".odp")
# pandoc reads these by their extension.
PANDOC_FORMATS = (".docx", ".odt")
# antiword and catdoc read Word 97-2003 documents only.
WORD97_FORMATS = (".doc",)
# xls2csv reads Excel 97-2003 workbooks only.
EXCEL97_FORMATS = (".xls",)
# catppt reads PowerPoint 97-2003 decks only.
POWERPOINT97_FORMATS = (".ppt",)

# command: FILE -> argv; formats: the extensions the tool reads.
Tool = collections.namedtuple("Tool", "name command formats")


class Best:
    """One tool on one file: the best time and the lowest peak over its
    finished runs (None when none finished), and what went wrong."""

    def __init__(self, runs):
        finished = [r for r in runs if r.seconds is not None and r.status == "ok"]
        self.seconds = min((r.seconds for r in finished), default=None)
        self.peak_mb = min((r.peak_kb for r in finished), default=None)
        if self.peak_mb is not None:
            self.peak_mb /= 1024
        bad = sorted({r.status for r in runs if r.status != "ok"})
        self.note = "/".join(bad)


class Skipped:
    """A tool not run on a file, with the reason."""

    def __init__(self, note):
        self.seconds = None
        self.peak_mb = None
        self.note = note


def find_documents(paths):
    found = []
    for path in paths:
        if os.path.isdir(path):
            inside = []
            for root, _, files in os.walk(path):
                for name in files:
                    if name.lower().endswith(EXTENSIONS):
                        full = os.path.join(root, name)
                        inside.append((full, os.path.relpath(full, path)))
            found += sorted(inside, key=lambda pair: pair[1])
        elif os.path.isfile(path):
            found.append((path, os.path.basename(path)))
        else:
            print("note: %s does not exist, skipped" % path, file=sys.stderr)
    return found


def extension(path):
    return os.path.splitext(path)[1].lower()


def make_tools(zarn, zarn_args, profile, use_soffice):
    tools = [Tool("zarn", lambda f: [zarn, *zarn_args, f], EXTENSIONS)]
    notes = []
    if peer_installed("pandoc", notes):
        tools.append(Tool("pandoc", lambda f: ["pandoc", "-t", "plain", f, "-o", os.devnull], PANDOC_FORMATS))
    for name in ("antiword", "catdoc"):
        if peer_installed(name, notes):
            tools.append(Tool(name, lambda f, name=name: [name, f], WORD97_FORMATS))
    if peer_installed("xls2csv", notes):
        tools.append(Tool("xls2csv", lambda f: ["xls2csv", f], EXCEL97_FORMATS))
    if peer_installed("catppt", notes):
        tools.append(Tool("catppt", lambda f: ["catppt", f], POWERPOINT97_FORMATS))
    if not use_soffice:
        notes.append("soffice left out (--no-soffice)")
    elif peer_installed("soffice", notes):
        tools.append(Tool("soffice", lambda f: soffice_command(profile, f), EXTENSIONS))
    return tools, notes


def soffice_command(profile, path):
    """LibreOffice's run on one file, with its own profile under `profile`:
    a workbook to CSV and a presentation to ODP (an ODP one to PPTX), each
    in a directory beside the profile, anything else as text to standard
    output."""
    command = ["soffice", "-env:UserInstallation=file://" + os.path.join(profile, "user"), "--headless"]
    if extension(path) in SPREADSHEETS:
        return command + ["--convert-to", "csv", "--outdir", os.path.join(profile, "csv"), path]
    if extension(path) == ".odp":
        return command + ["--convert-to", "pptx", "--outdir", os.path.join(profile, "pptx"), path]
    if extension(path) in PRESENTATIONS:
        return command + ["--convert-to", "odp", "--outdir", os.path.join(profile, "odp"), path]
    return command + ["--cat", path]


def zarn_refusal(command, timeout):
    """None when zarn reads the file; otherwise why not, as one line."""
    try:
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "timeout"
    if result.returncode == 0:
        return None
    if result.returncode < 0:
        return "crash (signal %d)" % -result.returncode
    message = result.stderr.decode("utf-8", "replace").strip().splitlines()
    message = message[-1] if message else ""
    if "not yet supported" in message:
        return "cannot open this format yet"
    return "exit %d: %s" % (result.returncode, message)


def measure(runner, path, tools, repeat):
    results = {}
    active = []
    for tool in tools:
        if extension(path) not in tool.formats:
            results[tool.name] = Skipped("")
        elif tool.name == "zarn" and (refusal := zarn_refusal(tool.command(path), runner.timeout)):
            results[tool.name] = Skipped(refusal)
        else:
            active.append(tool)
    runs = alternate(runner, {tool.name: tool.command(path) for tool in active}, repeat)
    for tool in active:
        results[tool.name] = Best(runs[tool.name])
    return results


def number(value, pattern, width):
    return ("%" + str(width) + "s") % ("-" if value is None else pattern % value)


NAME_WIDTH = 36


def print_table(rows, tools):
    header = "%-*s %7s" % (NAME_WIDTH, "file", "MB")
    for tool in tools:
        header += " %11s %8s" % (tool.name + " ms", "MB")
    print(header + "  notes")
    for name, size, results in rows:
        shown = name if len(name) <= NAME_WIDTH else name[: NAME_WIDTH - 1] + "~"
        line = "%-*s %7.2f" % (NAME_WIDTH, shown, size / 1e6)
        for tool in tools:
            result = results[tool.name]
            line += " " + number(None if result.seconds is None else result.seconds * 1000, "%.1f", 11)
            line += " " + number(result.peak_mb, "%.1f", 8)
        notes = ["%s: %s" % (tool.name, results[tool.name].note) for tool in tools if results[tool.name].note]
        print((line + "  " + "; ".join(notes)).rstrip())


def print_ratios(rows, tools):
    peers = [tool.name for tool in tools if tool.name != "zarn"]
    lines = []
    for name, _, results in rows:
        ours = results["zarn"]
        for peer in peers:
            theirs = results[peer]
            if ours.seconds is None or theirs.seconds is None or not theirs.seconds or not theirs.peak_mb:
                continue
            lines.append("  %-*s zarn/%s: time %.2fx, memory %.2fx" % (
                NAME_WIDTH, name, peer, ours.seconds / theirs.seconds, ours.peak_mb / theirs.peak_mb))
    if lines:
        print()
        print("ratios (best time, lowest peak):")
        print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("zarn")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="documents or directories of them")
    parser.add_argument("--repeat", type=int, default=5, help="runs of each tool on each file (best)")
    parser.add_argument("--timeout", type=float, default=300, help="seconds before a run is killed")
    parser.add_argument("--no-soffice", action="store_true", help="leave LibreOffice out")
    parser.add_argument("--zarn-arg", action="append", default=[], help="argument passed to every zarn run")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")

    documents = find_documents(args.paths)
    if not documents:
        parser.error("no .docx, .doc, .odt, .xlsx, .xls, .ods, .pptx, .ppt or .odp file found under the paths given")
    with tempfile.TemporaryDirectory(prefix="office_peers.") as profile:
        tools, notes = make_tools(args.zarn, args.zarn_arg, profile, not args.no_soffice)
        runner = Runner(args.timeout)
        notes.append(runner.note())
        for note in filter(None, notes):
            print("note: " + note)
        rows = []
        try:
            soffice = next((tool for tool in tools if tool.name == "soffice"), None)
            if soffice:
                # The first start fills the profile; it is not timed.
                runner.run(soffice.command(documents[0][0]))
            for index, (path, name) in enumerate(documents, 1):
                print("[%d/%d] %s" % (index, len(documents), name), file=sys.stderr, flush=True)
                rows.append((name, os.path.getsize(path), measure(runner, path, tools, args.repeat)))
        finally:
            runner.close()
    print_table(rows, tools)
    print_ratios(rows, tools)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Times zarn against mutool and pdftotext on a set of PDFs: wall time and
peak memory for each file and for the whole set.

usage: pdf_text_peers.py ZARN PATH... [--repeat N] [--timeout SECONDS]
                         [--csv OUT.csv] [--worst N] [--zarn-arg ARG]...

Each PATH is a PDF or a directory, searched recursively for *.pdf files.
Every file is run, one process per run, by

  zarn       zarn FILE > /dev/null                  plain text
  nopres     zarn --no-presentation FILE > /dev/null
  mutool     mutool draw -q -F txt -o /dev/null FILE
  pdftotext  pdftotext FILE /dev/null
  json       zarn -j FILE > /dev/null               also its output in MB/s

--repeat times each (default 3; --runs is the same), the tools in turn, so
a slow spell of the machine touches each alike. The table gives the median
wall time in ms and the median peak resident memory in MB (the tool's
maxrss, read through GNU time when it is installed). A run that passes
--timeout seconds (default 120) is killed and has no time; a non-zero exit
is noted beside the row. A peer that is not installed is skipped with a
note. --zarn-arg=OPTION passes an option to every zarn run.

t/mu and m/mu are zarn's (plain text) time and memory over mutool's; a file
is flagged T over 1.2x mutool's time and M over 2x its memory. The summary
gives each tool's total time and largest peak, the ratios of the totals over
the files both finished, the count of flagged files, and the --worst files
(default 10) by each ratio. --csv writes the per-file rows.

A varied set of real PDFs comes from bench/make_peer_set.py:

  python3 bench/make_peer_set.py /tmp/peerset
  python3 bench/pdf_text_peers.py build/release/app/zarn /tmp/peerset --csv peers.csv
"""
import argparse
import collections
import csv
import os
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# Thresholds past which a file is flagged: zarn's time and peak memory over
# mutool's.
TIME_FLAG = 1.2
MEMORY_FLAG = 2.0


# command: FILE -> argv
Tool = collections.namedtuple("Tool", "name command")

# One process: wall seconds (None when killed at the timeout), peak resident
# KB, and "ok", "exit N", "signal N" or "timeout".
Run = collections.namedtuple("Run", "seconds peak_kb status")


class Cell:
    """One tool on one file: medians over its runs, None when no run finished."""

    def __init__(self, runs):
        finished = [r for r in runs if r.seconds is not None]
        self.seconds = statistics.median(r.seconds for r in finished) if finished else None
        self.peak_mb = statistics.median(r.peak_kb for r in finished) / 1024 if finished else None
        bad = sorted({r.status for r in runs if r.status != "ok"})
        self.status = "/".join(bad) if bad else "ok"


def exit_status(wait_status, timed_out):
    if timed_out:
        return "timeout"
    code = os.waitstatus_to_exitcode(wait_status)
    if code < 0:
        return "signal %d" % -code
    return "ok" if code == 0 else "exit %d" % code


def find_gnu_time():
    """GNU time, which reports the peak memory of the one process it runs."""
    path = shutil.which("time")
    if not path:
        return None
    try:
        version = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=10)
    except (OSError, subprocess.SubprocessError):
        return None
    return path if "GNU" in version.stdout + version.stderr else None


class Runner:
    """Starts one process per run, times it and reads its peak memory.

    A child's own ru_maxrss never reads below what its parent had resident
    when it forked (Linux carries the forked copy's peak over the exec), and
    this Python process holds some 15 MB, as much as a peer takes on a small
    file. GNU time forks from a process of about 1 MB, so it is used to read
    the peak when installed; otherwise wait4's figure is taken, with a note.
    Each run gets its own process group, so the timeout kills the tool and
    not only GNU time."""

    def __init__(self, timeout):
        self.timeout = timeout
        self.gnu_time = find_gnu_time()
        self.peak_file = None
        if self.gnu_time:
            handle, self.peak_file = tempfile.mkstemp(prefix="pdf_text_peers.", suffix=".peak")
            os.close(handle)

    def close(self):
        if self.peak_file:
            os.unlink(self.peak_file)

    def note(self):
        if self.gnu_time:
            return None
        floor = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
        return "GNU time is not installed: peak memory reads no lower than %.1f MB, this script's own" % floor

    def run(self, command):
        if self.gnu_time:
            command = [self.gnu_time, "-f", "%M", "-o", self.peak_file, *command]
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        seconds, wait_status, usage, timed_out = self.wait(process, start)
        status = exit_status(wait_status, timed_out)
        if self.gnu_time and not timed_out:
            return Run(seconds, *self.read_report(status))
        return Run(seconds, usage.ru_maxrss, status)

    def output_bytes(self, command):
        """Counts what `command` writes to stdout (None when it is killed): a
        run of its own, as the timed ones all write to /dev/null."""
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        total = 0
        while True:
            block = process.stdout.read(1 << 20)
            if not block:
                break
            total += len(block)
        process.stdout.close()
        _, _, _, timed_out = self.wait(process, start)
        return None if timed_out else total

    def wait(self, process, start):
        """Waits for `process`, killing its group after the timeout. The
        child is reaped only once the timer is gone, so the group id cannot
        have passed to other processes when the timer fires. Returns (wall
        seconds or None at the timeout, wait status, resource usage, timed out)."""
        timed_out = threading.Event()

        def kill():
            timed_out.set()
            os.killpg(process.pid, signal.SIGKILL)

        timer = threading.Timer(self.timeout, kill)
        timer.start()
        os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT)
        elapsed = time.perf_counter() - start
        timer.cancel()
        timer.join()
        _, wait_status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(wait_status)
        if timed_out.is_set():
            return None, wait_status, usage, True
        return elapsed, wait_status, usage, False

    def read_report(self, status):
        """(peak KB, status) from what GNU time wrote. It exits with 128 + N
        for a tool killed by signal N and says so in a line of its own before
        the peak."""
        with open(self.peak_file) as report:
            text = report.read()
        signalled = re.search(r"terminated by signal (\d+)", text)
        if signalled:
            status = "signal " + signalled.group(1)
        words = text.split()
        return (int(words[-1]) if words and words[-1].isdigit() else 0), status


def alternate(runner, commands, repeat):
    """Runs each of `commands` (name -> argv) `repeat` times, one process per
    run, the commands in turn so that a slow spell of the machine touches
    each alike. Returns name -> [Run]."""
    runs = {name: [] for name in commands}
    for _ in range(repeat):
        for name, command in commands.items():
            runs[name].append(runner.run(command))
    return runs


def peer_installed(name, notes, why=""):
    """True when `name` is on the PATH; otherwise notes that it is skipped."""
    if shutil.which(name):
        return True
    notes.append("%s is not installed: skipped%s" % (name, why))
    return False


def find_pdfs(paths):
    """(path, name to show) of each PDF under `paths`; those of a directory
    are named relative to it and come in the order of those names."""
    found = []
    for path in paths:
        if os.path.isdir(path):
            inside = []
            for root, _, files in os.walk(path):
                for name in files:
                    if name.lower().endswith(".pdf"):
                        full = os.path.join(root, name)
                        inside.append((full, os.path.relpath(full, path)))
            found += sorted(inside, key=lambda pair: pair[1])
        elif os.path.isfile(path):
            found.append((path, os.path.basename(path)))
        else:
            print("note: %s does not exist, skipped" % path, file=sys.stderr)
    return found


def mutool_text(path):
    """mutool's extraction of a PDF's text, the peer zarn is held to."""
    return ["mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", path]


def make_tools(zarn, zarn_args):
    tools = [
        Tool("zarn", lambda f: [zarn, *zarn_args, f]),
        Tool("nopres", lambda f: [zarn, *zarn_args, "--no-presentation", f]),
    ]
    notes = []
    if peer_installed("mutool", notes, ", so no ratios or flags"):
        tools.append(Tool("mutool", mutool_text))
    if peer_installed("pdftotext", notes):
        tools.append(Tool("pdftotext", lambda f: ["pdftotext", f, "/dev/null"]))
    tools.append(Tool("json", lambda f: [zarn, *zarn_args, "-j", f]))
    return tools, notes


def ratio(ours, theirs):
    if ours is None or theirs is None or theirs <= 0:
        return None
    return ours / theirs


class FileResult:
    def __init__(self, name, path, cells, json_bytes):
        self.name = name
        self.pdf_bytes = os.path.getsize(path)
        self.cells = cells  # tool name -> Cell
        self.json_bytes = json_bytes
        zarn, mutool = cells["zarn"], cells.get("mutool")
        self.time_ratio = ratio(zarn.seconds, mutool.seconds) if mutool else None
        self.memory_ratio = ratio(zarn.peak_mb, mutool.peak_mb) if mutool else None
        self.flags = ""
        if self.time_ratio is not None and self.time_ratio > TIME_FLAG:
            self.flags += "T"
        if self.memory_ratio is not None and self.memory_ratio > MEMORY_FLAG:
            self.flags += "M"

    def json_mb_per_second(self):
        seconds = self.cells["json"].seconds
        if self.json_bytes is None or not seconds:
            return None
        return self.json_bytes / 1e6 / seconds

    def notes(self):
        return " ".join("%s:%s" % (name, cell.status) for name, cell in self.cells.items() if cell.status != "ok")


def measure(runner, path, tools, repeat):
    # The counting run comes first and also brings the file into the page cache.
    json_bytes = runner.output_bytes(next(t for t in tools if t.name == "json").command(path))
    runs = alternate(runner, {tool.name: tool.command(path) for tool in tools}, repeat)
    return {name: Cell(r) for name, r in runs.items()}, json_bytes


def number(value, pattern, width):
    return ("%" + str(width) + "s") % ("-" if value is None else pattern % value)


NAME_WIDTH = 44


def print_table(results, tools):
    header = "%-*s %7s" % (NAME_WIDTH, "file", "PDF MB")
    for tool in tools:
        header += " %9s %7s" % (tool.name + " ms", "MB")
    header += " %7s %6s %6s %4s  %s" % ("json/s", "t/mu", "m/mu", "flag", "notes")
    print(header)
    for result in results:
        name = result.name if len(result.name) <= NAME_WIDTH else result.name[: NAME_WIDTH - 1] + "~"
        row = "%-*s %7.2f" % (NAME_WIDTH, name, result.pdf_bytes / 1e6)
        for tool in tools:
            cell = result.cells[tool.name]
            row += " " + number(None if cell.seconds is None else cell.seconds * 1000, "%.1f", 9)
            row += " " + number(cell.peak_mb, "%.1f", 7)
        row += " " + number(result.json_mb_per_second(), "%.1f", 7)
        row += " " + number(result.time_ratio, "%.2f", 6)
        row += " " + number(result.memory_ratio, "%.2f", 6)
        row += " %4s  %s" % (result.flags, result.notes())
        print(row.rstrip())


def total_seconds(results, names):
    """Sum of each named tool's times over the files where all of them finished."""
    both = [r for r in results if all(r.cells[n].seconds is not None for n in names)]
    return [sum(r.cells[n].seconds for r in both) for n in names], len(both)


def print_summary(results, tools, repeat, worst):
    names = [t.name for t in tools]
    print()
    print("set: %d files, %.1f MB of PDF, median of %d runs each" % (
        len(results), sum(r.pdf_bytes for r in results) / 1e6, repeat))
    print("%-10s %10s %10s %8s" % ("tool", "total s", "max MB", "finished"))
    for name in names:
        cells = [r.cells[name] for r in results if r.cells[name].seconds is not None]
        print("%-10s %10.2f %10.1f %8d" % (
            name, sum(c.seconds for c in cells), max((c.peak_mb for c in cells), default=0), len(cells)))
    written = [r for r in results if r.json_bytes is not None and r.cells["json"].seconds is not None]
    json_total = sum(r.json_bytes for r in written)
    json_seconds = sum(r.cells["json"].seconds for r in written)
    if json_seconds:
        print("json output: %.1f MB, %.1f MB/s" % (json_total / 1e6, json_total / 1e6 / json_seconds))
    for ours in ("zarn", "nopres", "json"):
        for peer in ("mutool", "pdftotext"):
            if peer not in names:
                continue
            (mine, theirs), count = total_seconds(results, [ours, peer])
            if theirs > 0:
                print("total time %s/%s: %.2fx over %d files" % (ours, peer, mine / theirs, count))
    if "mutool" not in names:
        return
    time_flags = sum("T" in r.flags for r in results)
    memory_flags = sum("M" in r.flags for r in results)
    either = sum(bool(r.flags) for r in results)
    print("flagged: %d over %.1fx mutool's time, %d over %.1fx its memory, %d either" % (
        time_flags, TIME_FLAG, memory_flags, MEMORY_FLAG, either))
    for title, key in (("time", lambda r: r.time_ratio), ("memory", lambda r: r.memory_ratio)):
        ranked = sorted((r for r in results if key(r) is not None), key=key, reverse=True)[:worst]
        if not ranked:
            continue
        print()
        print("worst %d by %s ratio zarn/mutool:" % (len(ranked), title))
        for r in ranked:
            z, m = r.cells["zarn"], r.cells["mutool"]
            print("  %6.2fx  %-*s  zarn %8.1f ms %7.1f MB   mutool %8.1f ms %7.1f MB" % (
                key(r), NAME_WIDTH, r.name, z.seconds * 1000, z.peak_mb, m.seconds * 1000, m.peak_mb))


def write_csv(path, results, tools):
    with open(path, "w", newline="") as out:
        writer = csv.writer(out)
        header = ["file", "pdf_bytes"]
        for tool in tools:
            header += [tool.name + "_ms", tool.name + "_peak_mb", tool.name + "_status"]
        header += ["json_output_bytes", "json_mb_per_s", "time_ratio_mutool", "memory_ratio_mutool", "flags"]
        writer.writerow(header)

        def fixed(value, digits):
            return "" if value is None else "%.*f" % (digits, value)

        for r in results:
            row = [r.name, r.pdf_bytes]
            for tool in tools:
                cell = r.cells[tool.name]
                row += [fixed(None if cell.seconds is None else cell.seconds * 1000, 2),
                        fixed(cell.peak_mb, 2), cell.status]
            row += ["" if r.json_bytes is None else r.json_bytes, fixed(r.json_mb_per_second(), 2),
                    fixed(r.time_ratio, 3), fixed(r.memory_ratio, 3), r.flags]
            writer.writerow(row)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("zarn")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="PDF files or directories of them")
    parser.add_argument("--repeat", "--runs", type=int, default=3, help="runs of each tool on each file (median)")
    parser.add_argument("--timeout", type=float, default=120, help="seconds before a run is killed")
    parser.add_argument("--csv", metavar="PATH", help="write the per-file rows here")
    parser.add_argument("--worst", type=int, default=10, help="files listed by each ratio in the summary")
    parser.add_argument("--zarn-arg", action="append", default=[], help="argument passed to every zarn run")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")

    pdfs = find_pdfs(args.paths)
    if not pdfs:
        parser.error("no PDF found under the paths given")
    tools, notes = make_tools(args.zarn, args.zarn_arg)
    runner = Runner(args.timeout)
    notes.append(runner.note())
    for note in filter(None, notes):
        print("note: " + note)

    results = []
    try:
        for index, (path, name) in enumerate(pdfs, 1):
            print("[%d/%d] %s" % (index, len(pdfs), name), file=sys.stderr, flush=True)
            cells, json_bytes = measure(runner, path, tools, args.repeat)
            results.append(FileResult(name, path, cells, json_bytes))
    finally:
        runner.close()

    print_table(results, tools)
    print_summary(results, tools, args.repeat, args.worst)
    if args.csv:
        write_csv(args.csv, results, tools)


if __name__ == "__main__":
    main()

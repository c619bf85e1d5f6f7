#!/usr/bin/env python3
"""Runs zarn once on every hostile file under the given paths and prints one
Markdown table: per file its size, wall time, peak memory, exit status,
output bytes and the first line zarn wrote to standard error, and whether
the run kept the promise a hostile file is held to: it ends within the time
budget (default 10 s) and the memory budget (default 1 GB), and it either
writes output or fails with an error; an exit 0 with no output and no
warning is an empty success and breaks the promise.

usage: hostile_table.py ZARN PATH [PATH ...] [--timeout SECONDS]
                        [--seconds BUDGET] [--megabytes BUDGET]
                        [--zarn-arg ARG]

PATH is a file or a directory searched recursively; files whose names end
in .py, .txt or .md under a directory named "hostile" are still taken when
they are documents (a .md is Markdown input), so only the scripts and
expect.txt of app/tests/data/hostile are skipped. The full-size files the
hostile scripts make by hand go through the same table:

  /usr/bin/python3 app/tests/data/hostile/make_ooxml.py --full /tmp/full
  python3 bench/hostile_table.py build/release/app/zarn app/tests/data/hostile /tmp/full

Peak memory is read through GNU time (see pdf_text_peers.py); a run past
--timeout (default 60) is killed and shows as "timeout". Exits 1 when a
file breaks the promise.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED_NAMES = {"expect.txt", "README.md"}
SKIPPED_SUFFIXES = (".py", ".pyc")


def hostile_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for root, dirs, names in os.walk(path):
            dirs[:] = sorted(d for d in dirs if d != "__pycache__")
            for name in sorted(names):
                if name in SKIPPED_NAMES or name.endswith(SKIPPED_SUFFIXES):
                    continue
                yield os.path.join(root, name)


def gnu_time():
    path = shutil.which("time")
    if path:
        version = subprocess.run([path, "--version"], capture_output=True, text=True)
        if "GNU" in version.stdout + version.stderr:
            return path
    sys.exit("hostile_table.py: GNU time is needed to read peak memory (apt install time)")


def run_once(timer, zarn, zarn_args, path, timeout):
    """(seconds, peak MB, status, output bytes, first stderr line)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(suffix=".peak") as peak:
        command = [timer, "-f", "%M", "-o", peak.name, zarn, *zarn_args, path]
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=out, stderr=err, start_new_session=True)
        try:
            process.wait(timeout)
            status = None
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            process.wait()
            status = "timeout"
        seconds = time.perf_counter() - start
        report = open(peak.name).read()
        signalled = re.search(r"terminated by signal (\d+)", report)
        if status is None:
            status = ("signal " + signalled.group(1)) if signalled else \
                ("ok" if process.returncode == 0 else "exit %d" % process.returncode)
        words = report.split()
        peak_mb = int(words[-1]) / 1024 if words and words[-1].isdigit() else 0.0
        output_bytes = out.tell()
        err.seek(0)
        lines = err.read().decode("utf-8", "replace").splitlines()
        first = lines[0] if lines else ""
        return seconds, peak_mb, status, output_bytes, first


def judge(seconds, peak_mb, status, output_bytes, first, budget_seconds, budget_mb):
    faults = []
    if status == "timeout" or seconds > budget_seconds:
        faults.append("time")
    if peak_mb > budget_mb:
        faults.append("memory")
    if status.startswith("signal"):
        faults.append("signal")
    if status == "ok" and output_bytes == 0 and not first:
        faults.append("empty success")
    if status.startswith("exit") and not first:
        faults.append("no message")
    return ", ".join(faults) if faults else "yes"


def size_text(size):
    for unit, scale in (("MB", 1 << 20), ("KB", 1 << 10)):
        if size >= scale:
            return "%.1f %s" % (size / scale, unit)
    return "%d B" % size


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("zarn")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--megabytes", type=float, default=1024)
    parser.add_argument("--zarn-arg", action="append", default=[])
    options = parser.parse_args()
    timer = gnu_time()
    broken = 0
    print("| file | size | time | peak | exit | output | first message | kept |")
    print("|---|---|---|---|---|---|---|---|")
    for path in hostile_files(options.paths):
        seconds, peak_mb, status, output_bytes, first = run_once(
            timer, options.zarn, options.zarn_arg, path, options.timeout)
        kept = judge(seconds, peak_mb, status, output_bytes, first, options.seconds, options.megabytes)
        broken += kept != "yes"
        message = first.replace("|", "\\|")
        if len(message) > 110:
            message = message[:107] + "..."
        print("| %s | %s | %.2f s | %.0f MB | %s | %s | %s | %s |" % (
            path, size_text(os.path.getsize(path)), seconds, peak_mb, status,
            size_text(output_bytes), message, kept))
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that two zarn binaries write the same bytes for the same documents:
the gate for a change meant to make zarn faster or leaner without changing
what it writes.

usage: output_identity.py BEFORE AFTER PATH... [--mode MODE]... [--reports]
                          [--jobs N] [--timeout SECONDS] [--list-only]

Each PATH is a document or a directory, searched recursively for the
extensions zarn reads. Every file is run by both binaries in every mode
(default: text, json, jsonl, markdown, tsv, chunks by page), standard output
and the exit status compared; standard error is compared too, except the
lines of timing-dependent warnings (a hook's time-out). A difference is
listed with the first differing line of each output. The exit status is 1
when any output differs, 0 when all agree.

The report commands have modes of their own, run only when named or with
`--reports` (all of them): images and fonts in both forms, fonts with
`--trace` and `--audit`, and images with `--extract`, whose written files
are compared by name and bytes (each binary extracts into a directory of
its own, named alike relative to the run's working directory).

  git stash; cmake --build build/dev --target zarn; cp build/dev/app/zarn /tmp/zarn-before
  git stash pop; cmake --build build/dev --target zarn
  python3 bench/output_identity.py /tmp/zarn-before build/dev/app/zarn . /tmp/peerset
"""
import argparse
import concurrent.futures
import hashlib
import os
import subprocess
import sys
import tempfile

EXTENSIONS = {".pdf", ".docx", ".xlsx", ".pptx", ".doc", ".xls", ".ppt", ".odt", ".ods", ".odp",
              ".rtf", ".md", ".markdown", ".fodt", ".fods", ".fodp"}
MODES = {
    "text": [],
    "json": ["--out", "json"],
    "jsonl": ["--out", "jsonl"],
    "markdown": ["--out", "markdown"],
    "tsv": ["--out", "tsv"],
    "chunks": ["--out", "chunks", "--chunk-by", "page"],
}
REPORT_MODES = {
    "images": ["images", "--format", "text"],
    "images-json": ["images", "--format", "json"],
    "images-extract": ["images", "--format", "text", "--extract", "extracted"],
    "fonts": ["fonts", "--format", "text"],
    "fonts-json": ["fonts", "--format", "json"],
    "fonts-trace": ["fonts", "--format", "text", "--trace"],
    "fonts-trace-json": ["fonts", "--format", "json", "--trace"],
    "fonts-audit": ["fonts", "--format", "text", "--audit"],
    "fonts-audit-json": ["fonts", "--format", "json", "--audit"],
}
ALL_MODES = {**MODES, **REPORT_MODES}
SKIPPED_DIRS = {"build", ".git", "node_modules"}


def documents(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for root, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS)
            for name in sorted(files):
                if os.path.splitext(name)[1].lower() in EXTENSIONS:
                    yield os.path.join(root, name)


def run(binary, args, path, timeout):
    try:
        done = subprocess.run([binary, *args, path], capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return (None, b"", b"timed out")
    return (done.returncode, done.stdout, done.stderr)


def run_extracting(binary, args, path, timeout):
    """Runs `images --extract` in a fresh working directory and appends to
    standard output one line per written file: its name and SHA-256."""
    with tempfile.TemporaryDirectory(prefix="zarn-identity-") as work:
        try:
            done = subprocess.run([os.path.abspath(binary), *args, os.path.abspath(path)], capture_output=True,
                                  timeout=timeout, cwd=work)
        except subprocess.TimeoutExpired:
            return (None, b"", b"timed out")
        listing = []
        written = os.path.join(work, "extracted")
        if os.path.isdir(written):
            for name in sorted(os.listdir(written)):
                with open(os.path.join(written, name), "rb") as f:
                    listing.append("%s %s" % (name, hashlib.sha256(f.read()).hexdigest()))
        files = ("\n".join(listing) + "\n").encode() if listing else b""
        return (done.returncode, done.stdout + b"--- files\n" + files, done.stderr)


def first_difference(a, b):
    lines_a, lines_b = a.split(b"\n"), b.split(b"\n")
    for number, (x, y) in enumerate(zip(lines_a, lines_b), 1):
        if x != y:
            return number, x[:160], y[:160]
    shorter = min(len(lines_a), len(lines_b)) + 1
    return shorter, b"<end>" if len(lines_a) < len(lines_b) else lines_a[shorter - 1][:160], \
        b"<end>" if len(lines_b) < len(lines_a) else lines_b[shorter - 1][:160]


def compare(before, after, path, mode, timeout):
    args = ALL_MODES[mode]
    runner = run_extracting if "--extract" in args else run
    old = runner(before, args, path, timeout)
    new = runner(after, args, path, timeout)
    problems = []
    if old[0] != new[0]:
        problems.append("exit status %s -> %s" % (old[0], new[0]))
    for name, x, y in (("stdout", old[1], new[1]), ("stderr", old[2], new[2])):
        if x != y:
            line, a, b = first_difference(x, y)
            problems.append("%s differs at line %d:\n      before: %r\n      after:  %r" % (name, line, a, b))
    return path, mode, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--mode", action="append", choices=sorted(ALL_MODES))
    parser.add_argument("--reports", action="store_true", help="run every report mode")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--list-only", action="store_true", help="print the files that would be compared")
    options = parser.parse_args()
    modes = list(options.mode or ([] if options.reports else list(MODES)))
    if options.reports:
        modes += [m for m in REPORT_MODES if m not in modes]
    files = list(dict.fromkeys(documents(options.paths)))
    if options.list_only:
        print("\n".join(files))
        return 0
    differing = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        futures = [pool.submit(compare, options.before, options.after, f, m, options.timeout)
                   for f in files for m in modes]
        for future in futures:
            path, mode, problems = future.result()
            if problems:
                differing += 1
                print("%s [%s]" % (path, mode))
                for problem in problems:
                    print("    " + problem)
    print("%d files, %d modes: %d runs differ" % (len(files), len(modes), differing))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())

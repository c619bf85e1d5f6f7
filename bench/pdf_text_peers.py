#!/usr/bin/env python3
"""Times `zarn FILE` (plain text to /dev/null) against pdftotext and
`mutool draw -F txt` on the same PDFs: the best of several runs of each, in
milliseconds, and how many times faster zarn is. Tools that are not
installed are left out.

usage: pdf_text_peers.py ZARN FILE... [--runs N] [--zarn-arg ARG]...
"""
import argparse
import os
import shutil
import subprocess
import time


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zarn")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--zarn-arg", action="append", default=[])
    args = parser.parse_args()

    peers = []
    if shutil.which("pdftotext"):
        peers.append(("pdftotext", lambda f: ["pdftotext", f, "-"]))
    if shutil.which("mutool"):
        peers.append(("mutool", lambda f: ["mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", f]))

    header = "%-40s %10s" % ("file", "zarn ms") + "".join(" %12s %8s" % (n + " ms", "ratio") for n, _ in peers)
    print(header)
    for path in args.files:
        if not os.path.exists(path):
            continue
        ours = best_time([args.zarn, *args.zarn_arg, path], args.runs)
        row = "%-40s %10.1f" % (os.path.basename(path)[:40], ours * 1000)
        for _, command in peers:
            theirs = best_time(command(path), args.runs)
            row += " %12.1f %7.2fx" % (theirs * 1000, theirs / ours)
        print(row)


if __name__ == "__main__":
    main()

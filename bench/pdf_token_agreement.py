#!/usr/bin/env python3
"""Compares the words of `zarn --pages N FILE` with those of pdftotext for
every page of each PDF: the share of pdftotext's words that zarn also gives
(as a multiset), and the share found in the same order (longest matching
blocks). Prints one line per file with the lowest and mean page figures, and
every page below the threshold.

Both texts are compared as words: a word broken by a hyphen at the end of a
line is joined again (pdftotext joins them, zarn keeps the line as printed),
and the "#" marks that plain text puts before headings and the "*" around
emphasis are left out.

usage: pdf_token_agreement.py ZARN FILE... [--password P] [--threshold 0.98]
"""
import argparse
import collections
import difflib
import subprocess


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout.decode(
        "utf-8", "replace")


def page_count(path, password):
    command = ["pdfinfo", path] + (["-upw", password] if password else [])
    for line in run(command).splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def words(text):
    out = []
    join_next = False
    for line in text.splitlines():
        tokens = [t.strip("*") for t in line.split() if t.strip("#*")]
        if join_next and tokens and out:
            out[-1] = out[-1][:-1] + tokens.pop(0)
        out.extend(tokens)
        join_next = bool(tokens) and len(tokens[-1]) > 1 and tokens[-1].endswith("-") and tokens[-1][-2].isalpha()
    return out


def agreement(ours, theirs):
    if not theirs:
        return 1.0, 1.0
    bag = collections.Counter(ours) & collections.Counter(theirs)
    matcher = difflib.SequenceMatcher(None, theirs, ours, autojunk=False)
    ordered = sum(block.size for block in matcher.get_matching_blocks())
    return sum(bag.values()) / len(theirs), ordered / len(theirs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zarn")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--password")
    parser.add_argument("--threshold", type=float, default=0.98)
    args = parser.parse_args()
    for path in args.files:
        pages = page_count(path, args.password)
        figures = []
        for page in range(1, pages + 1):
            password = ["--password", args.password] if args.password else []
            ours = words(run([args.zarn, "--pages", str(page), *password, path]))
            upw = ["-upw", args.password] if args.password else []
            theirs = words(run(["pdftotext", "-f", str(page), "-l", str(page), *upw, path, "-"]))
            bag, ordered = agreement(ours, theirs)
            figures.append((page, bag, ordered, len(theirs)))
        if not figures:
            print("%s: no pages" % path)
            continue
        low_bag = min(f[1] for f in figures)
        low_ordered = min(f[2] for f in figures)
        mean_bag = sum(f[1] for f in figures) / len(figures)
        mean_ordered = sum(f[2] for f in figures) / len(figures)
        print("%s: %d pages, words %.1f%% (lowest page %.1f%%), in order %.1f%% (lowest page %.1f%%)" %
              (path, len(figures), 100 * mean_bag, 100 * low_bag, 100 * mean_ordered, 100 * low_ordered))
        for page, bag, ordered, count in figures:
            if bag < args.threshold:
                print("  page %d: words %.1f%%, in order %.1f%% of %d" % (page, 100 * bag, 100 * ordered, count))


if __name__ == "__main__":
    main()

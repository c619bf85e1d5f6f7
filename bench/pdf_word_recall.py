#!/usr/bin/env python3
"""Measures how many of pdftotext's words zarn keeps, file by file.

usage: pdf_word_recall.py PATH... [--zarn BIN] [--threshold 0.95] [--jobs N]
                          [--csv OUT.csv] [--timeout SECONDS] [--missing N]

Each PATH is a PDF or a directory, searched recursively for *.pdf files
(folders whose names start with a dot are skipped).
Every file is read by

  peer  pdftotext -enc UTF-8 FILE -
  zarn  zarn FILE                      (plain text; --zarn, default
                                        build/release/app/zarn)

and both texts are cut into words the same way:

  - NFKC, which also opens ligatures (U+FB01 becomes "fi") and full-width
    forms;
  - soft hyphens, zero-width spaces and joiners, the byte order mark and the
    invisible direction marks are dropped;
  - curly quotes become straight ones and the dashes U+2010..U+2015 and
    U+2212 become "-";
  - a word broken by a hyphen at the end of a line is joined to the first
    word of the next line (pdftotext joins them, zarn keeps the line as
    printed);
  - the text is split at white space and each word loses the punctuation
    (Unicode P*) and the "#", "*" and "|" marks around it, so "word," and
    "**word**" both count as "word"; a word that is nothing but those marks
    is left out.

Word recall is the share of pdftotext's words that zarn's text also holds,
counted as a multiset (order does not matter, each occurrence counts once).
Character recall is the same over the normalised non-space characters. A
script written without spaces between words (Han, kana, Thai, Lao, Khmer,
Myanmar, Tibetan) has no useful words, so when most of pdftotext's letters
are of such a script the file is judged by its character recall, otherwise
by its word recall; the "by" column says which ("w" or "c").

The table gives each file, pdftotext's word count, word recall, character
recall, and flags a file below --threshold (default 0.95). A file pdftotext
cannot read is listed as "peer failed" and left out of the figures; a zarn
failure or timeout counts as recall 0. The summary gives the count of files,
the mean recall, and the files below the threshold, worst first. --missing N
prints, for each file below the threshold, the N most frequent words (or
characters, for a file judged by them) of pdftotext that zarn lacks; pass
--threshold 1.01 to see them for every file. --csv writes the per-file rows.

A varied set of real PDFs in several scripts comes from
bench/make_script_set.sh:

  bench/make_script_set.sh /tmp/scriptset
  python3 bench/pdf_word_recall.py /tmp/scriptset --jobs 4 --missing 10
"""
import argparse
import collections
import concurrent.futures
import csv
import os
import subprocess
import sys
import unicodedata

# Characters that carry no text of their own: soft hyphen, zero-width space,
# joiners, word joiner, byte order mark and the direction marks.
INVISIBLE = dict.fromkeys([0x00AD, 0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x200E, 0x200F, 0x061C])
# The embeddings, overrides and isolates that wrap right-to-left runs often
# stand where a space belongs ("2024<PDF>word"), so they part words.
DIRECTION_CONTROLS = dict.fromkeys(list(range(0x202A, 0x202F)) + list(range(0x2066, 0x206A)), " ")
SAME_AS = {
    0x2018: "'", 0x2019: "'", 0x201A: "'", 0x201B: "'", 0x2032: "'",
    0x201C: '"', 0x201D: '"', 0x201E: '"', 0x201F: '"', 0x2033: '"',
    0x2010: "-", 0x2011: "-", 0x2012: "-", 0x2013: "-", 0x2014: "-", 0x2015: "-", 0x2212: "-",
}
TRANSLATE = {**INVISIBLE, **DIRECTION_CONTROLS, **SAME_AS}
MARKS = "#*|"

# Scripts written without spaces between words, as code point ranges.
NO_SPACE_RANGES = (
    (0x0E00, 0x0EFF),    # Thai, Lao
    (0x0F00, 0x0FFF),    # Tibetan
    (0x1000, 0x109F),    # Myanmar
    (0x1780, 0x17FF),    # Khmer
    (0x3040, 0x30FF),    # Hiragana, Katakana
    (0x3400, 0x4DBF),    # Han extension A
    (0x4E00, 0x9FFF),    # Han
    (0xF900, 0xFAFF),    # Han compatibility
    (0xFF66, 0xFF9F),    # half-width Katakana
    (0x20000, 0x3134F),  # Han extensions B..G
)


def normalise(text):
    return unicodedata.normalize("NFKC", text).translate(TRANSLATE)


def strip_marks(token):
    start, end = 0, len(token)
    while start < end and (token[start] in MARKS or unicodedata.category(token[start]).startswith("P")):
        start += 1
    while end > start and (token[end - 1] in MARKS or unicodedata.category(token[end - 1]).startswith("P")):
        end -= 1
    return token[start:end]


def words(text):
    """The words of `text`, normalised, with words broken at line ends joined."""
    out = []
    join_next = False
    for line in normalise(text).splitlines():
        tokens = line.split()
        if join_next and tokens and out:
            out[-1] = out[-1][:-1] + tokens.pop(0)
        out.extend(tokens)
        last = tokens[-1] if tokens else ""
        join_next = len(last) > 1 and last.endswith("-") and last[-2].isalpha()
    return [word for word in map(strip_marks, out) if word]


def characters(text):
    return [c for c in normalise(text) if not c.isspace() and c not in MARKS]


def is_no_space(c):
    code = ord(c)
    return any(low <= code <= high for low, high in NO_SPACE_RANGES)


def judged_by_characters(chars):
    """True when most letters are of a script written without spaces."""
    letters = [c for c in chars if c.isalpha()]
    return bool(letters) and 2 * sum(map(is_no_space, letters)) > len(letters)


def recall(expected, actual):
    """Share of `expected` found in `actual` as a multiset; 1 when nothing is expected."""
    if not expected:
        return 1.0
    kept = collections.Counter(expected) & collections.Counter(actual)
    return sum(kept.values()) / len(expected)


def missing(expected, actual, count):
    """The `count` most frequent items of `expected` that `actual` lacks, with how many are lacking."""
    lacking = collections.Counter(expected) - collections.Counter(actual)
    return lacking.most_common(count)


def run(command, timeout):
    """(exit status, stdout text); status None on a timeout."""
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout,
                              check=False)
    except subprocess.TimeoutExpired:
        return None, ""
    return done.returncode, done.stdout.decode("utf-8", "replace")


def pdf_files(paths):
    for path in paths:
        if os.path.isdir(path):
            found = []
            for root, folders, names in os.walk(path):
                folders[:] = [name for name in folders if not name.startswith(".")]
                found.extend(os.path.join(root, name) for name in names if name.lower().endswith(".pdf"))
            yield from sorted(found)
        else:
            yield path


Row = collections.namedtuple(
    "Row", "file status peer_words zarn_words word_recall peer_chars char_recall by recall missing")


def measure(path, zarn, timeout, missing_count):
    peer_status, peer_text = run(["pdftotext", "-enc", "UTF-8", path, "-"], timeout)
    if peer_status != 0:
        return Row(path, "peer failed", 0, 0, 0.0, 0, 0.0, "-", None, [])
    zarn_status, zarn_text = run([zarn, path], timeout)
    status = "ok" if zarn_status == 0 else ("timeout" if zarn_status is None else "exit %d" % zarn_status)
    peer_words, zarn_words = words(peer_text), words(zarn_text)
    peer_chars, zarn_chars = characters(peer_text), characters(zarn_text)
    word_recall, char_recall = recall(peer_words, zarn_words), recall(peer_chars, zarn_chars)
    by_chars = judged_by_characters(peer_chars)
    value = char_recall if by_chars else word_recall
    if zarn_status is None:
        value = 0.0
    lacking = []
    if missing_count:
        lacking = missing(peer_chars, zarn_chars, missing_count) if by_chars else missing(
            peer_words, zarn_words, missing_count)
    return Row(path, status, len(peer_words), len(zarn_words), word_recall, len(peer_chars), char_recall,
               "c" if by_chars else "w", value, lacking)


def report(rows, threshold, missing_count, out):
    width = max([len(row.file) for row in rows] + [4])
    out.write("%-*s %8s %8s %7s %7s %2s  %s\n" % (width, "file", "words", "chars", "word", "char", "by", "status"))
    for row in rows:
        if row.recall is None:
            out.write("%-*s %8s %8s %7s %7s %2s  %s\n" % (width, row.file, "-", "-", "-", "-", "-", row.status))
            continue
        flag = "  below" if row.recall < threshold else ""
        out.write("%-*s %8d %8d %7.3f %7.3f %2s  %s%s\n" % (width, row.file, row.peer_words, row.peer_chars,
                                                           row.word_recall, row.char_recall, row.by, row.status,
                                                           flag))
    measured = [row for row in rows if row.recall is not None]
    below = sorted((row for row in measured if row.recall < threshold), key=lambda row: row.recall)
    if below:
        out.write("\nbelow %.2f, worst first:\n" % threshold)
        for row in below:
            out.write("  %.3f %s  %s%s\n" % (row.recall, row.by, row.file,
                                             "" if row.status == "ok" else "  (" + row.status + ")"))
            if missing_count and row.missing:
                out.write("        missing: %s\n" % " ".join("%s×%d" % (item, n) for item, n in row.missing))
    mean = sum(row.recall for row in measured) / len(measured) if measured else 0.0
    out.write("\n%d files, %d measured, %d peer failed; mean recall %.3f; %d below %.2f\n" %
              (len(rows), len(measured), len(rows) - len(measured), mean, len(below), threshold))
    return below


def write_csv(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as stream:
        writer = csv.writer(stream)
        writer.writerow(["file", "status", "peer_words", "zarn_words", "word_recall", "peer_chars", "char_recall",
                         "by", "recall"])
        for row in rows:
            writer.writerow([row.file, row.status, row.peer_words, row.zarn_words, "%.4f" % row.word_recall,
                             row.peer_chars, "%.4f" % row.char_recall, row.by,
                             "" if row.recall is None else "%.4f" % row.recall])


def main(argv=None):
    parser = argparse.ArgumentParser(description="Word recall of zarn against pdftotext.")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--zarn", default="build/release/app/zarn")
    parser.add_argument("--threshold", type=float, default=0.95)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--csv")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--missing", type=int, default=0, metavar="N")
    args = parser.parse_args(argv)
    files = list(pdf_files(args.paths))
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        rows = list(pool.map(lambda path: measure(path, args.zarn, args.timeout, args.missing), files))
    report(rows, args.threshold, args.missing, sys.stdout)
    if args.csv:
        write_csv(args.csv, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())

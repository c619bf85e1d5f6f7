#!/usr/bin/env python3
r"""Measures how many of antiword's and of catdoc's words zarn keeps, file by
file, on Word 97-2003 documents.

usage: doc_word_recall.py ZARN PATH... [--threshold 0.98] [--missing N]
                          [--timeout SECONDS] [--raw]

Each PATH is a .doc file or a directory searched recursively for them. Every
file is read by

  zarn      zarn FILE
  antiword  antiword -w 0 -m UTF-8.txt FILE   (without -m when that fails)
  catdoc    catdoc -w -d utf-8 FILE

(the peers unwrapped, since a line cut inside a word or a run of CJK text
would split it), and each text is cut into words the same way: NFKC, then
maximal runs of letters and digits (combining marks stay with their
letter), case-folded.

What a peer adds of its own is dropped first, unless --raw: antiword's note
and picture markers ("[1]", "[pic]"), and the field instructions catdoc
prints before each field's result (HYPERLINK "url" \l "mark" \n _top,
PAGE \* ARABIC, DOCVARIABLE Name ...): a field keyword in capitals after
two blanks or at a line start, with its switches, quoted arguments and, for
the keywords that take one, a bare first argument. zarn writes a field's
result only. Where the document has no blank before a field's result
("isomath<sup>8</sup>"), catdoc's markers still split the word, and antiword
prints list numbers zarn does not write: a few such words stay missing.

A peer's recall on a file is the share of its words that zarn's text also
holds, counted as a multiset. The table gives, per file, zarn's time and
each peer's word count and recall; a file below --threshold is flagged and
its most missed words listed. A peer that is not installed is left out with
a note; one that fails or runs past --timeout on a file leaves that file
unmeasured for it. A zarn that fails, crashes or times out keeps no words,
and the row says why. The summary gives, per peer, the files measured, the
mean recall, the share of all words kept and the --missing (default 20)
words zarn misses most.
"""
import argparse
import collections
import functools
import os
import re
import shutil
import subprocess
import sys
import time
import unicodedata

PEERS = ("antiword", "catdoc")
ANTIWORD_MARKERS = re.compile(r"\[(?:\d+|pic)\]")
# Field keywords whose first argument may be a bare word, then those with
# switches and quoted arguments only.
FIELDS_WITH_NAME = "HYPERLINK|PAGEREF|NOTEREF|REF|DOCVARIABLE|DOCPROPERTY|SEQ|STYLEREF|MERGEFIELD|INCLUDEPICTURE"
FIELDS = ("PAGE|NUMPAGES|NUMWORDS|NUMCHARS|SECTIONPAGES|DATE|TIME|CREATEDATE|SAVEDATE|PRINTDATE|EDITTIME|"
          "USERNAME|USERINITIALS|AUTHOR|TITLE|SUBJECT|FILENAME|TOC|FORMTEXT|FORMCHECKBOX|FORMDROPDOWN")
# A switch's argument: quoted, or bare after \* \@ \# (a format) and for a
# frame name ("\n _top").
_ARGUMENT = r'(?:[ \t]+(?:"[^"\n]*"|\\[*@#][ \t]*(?:"[^"\n]*"|[^\s"\\]+)|\\[a-z!](?:[ \t]*(?:"[^"\n]*"|_[^\s"\\]*))?))'
CATDOC_FIELDS = re.compile(r'(?:(?<=\s\s)|(?<=^\s)|^)(?:(?:%s)(?:[ \t]+[^\s"\\]+)?|(?:%s))%s*(?=\s|$)'
                           % (FIELDS_WITH_NAME, FIELDS, _ARGUMENT), re.MULTILINE)


@functools.lru_cache(maxsize=None)
def word_pattern():
    """Runs of letters and digits (not the underscore \\w also takes) and of
    the combining marks that belong to them."""
    marks = []
    start = None
    for code in range(0x110001):
        is_mark = code < 0x110000 and unicodedata.category(chr(code)).startswith("M")
        if is_mark and start is None:
            start = code
        elif not is_mark and start is not None:
            marks.append("%s-%s" % (re.escape(chr(start)), re.escape(chr(code - 1))))
            start = None
    return re.compile(r"(?:[^\W_]|[%s])+" % "".join(marks))


def words(text):
    return [word.casefold() for word in word_pattern().findall(unicodedata.normalize("NFKC", text))]


def recall(peer_words, zarn_words):
    """The share of peer_words that zarn_words holds (multiset), and the
    words missing with their counts."""
    peer = collections.Counter(peer_words)
    if not peer:
        return 1.0, collections.Counter()
    missing = peer - collections.Counter(zarn_words)
    return 1 - sum(missing.values()) / sum(peer.values()), missing


def find_files(paths):
    """(path, name shown) of each .doc: a file given by its base name, one
    found in a directory by its path inside it."""
    for path in paths:
        if os.path.isdir(path):
            found = []
            for root, _, names in os.walk(path):
                found += [os.path.join(root, name) for name in names if name.lower().endswith(".doc")]
            yield from sorted((full, os.path.relpath(full, path)) for full in found)
        elif os.path.isfile(path):
            yield path, os.path.basename(path)
        else:
            print("note: %s does not exist, skipped" % path, file=sys.stderr)


class Output:
    """One program's run on one file: its text, or why there is none."""

    def __init__(self, text=None, problem=None, seconds=None):
        self.text = text
        self.problem = problem
        self.seconds = seconds


def run(command, timeout):
    started = time.monotonic()
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return Output(problem="timeout")
    except OSError as error:
        return Output(problem=error.strerror or str(error))
    seconds = time.monotonic() - started
    if done.returncode < 0:
        return Output(problem="crash (signal %d)" % -done.returncode, seconds=seconds)
    if done.returncode != 0:
        message = done.stderr.decode("utf-8", "replace").strip().splitlines()
        return Output(problem="exit %d%s" % (done.returncode, ": " + message[-1] if message else ""),
                      seconds=seconds)
    return Output(done.stdout.decode("utf-8", "replace"), seconds=seconds)


def peer_text(peer, path, timeout, raw=False):
    if peer == "antiword":
        output = run(["antiword", "-w", "0", "-m", "UTF-8.txt", path], timeout)
        if output.text is None and output.problem != "timeout":
            output = run(["antiword", "-w", "0", path], timeout)
        if output.text is not None and not raw:
            output.text = ANTIWORD_MARKERS.sub(" ", output.text)
        return output
    output = run(["catdoc", "-w", "-d", "utf-8", path], timeout)
    if output.text is not None and not raw:
        output.text = CATDOC_FIELDS.sub(" ", output.text)
    return output


class Totals:
    """One peer over all files."""

    def __init__(self):
        self.recalls = []
        self.words = 0
        self.kept = 0
        self.missing = collections.Counter()
        self.failed = 0

    def add(self, share, count, missing):
        self.recalls.append(share)
        self.words += count
        self.kept += count - sum(missing.values())
        self.missing += missing


def shorten(name, width):
    return name if len(name) <= width else "~" + name[len(name) - width + 1:]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("zarn")
    parser.add_argument("paths", nargs="+", metavar="PATH", help=".doc files or directories of them")
    parser.add_argument("--threshold", type=float, default=0.98, help="recall below which a file is flagged")
    parser.add_argument("--missing", type=int, default=20, help="most missed words shown per peer")
    parser.add_argument("--timeout", type=float, default=120, help="seconds before a run is killed")
    parser.add_argument("--raw", action="store_true", help="keep the peers' markers and field instructions")
    args = parser.parse_args(argv)

    peers = [peer for peer in PEERS if shutil.which(peer)]
    for peer in PEERS:
        if peer not in peers:
            print("note: %s is not installed: skipped" % peer)
    files = list(find_files(args.paths))
    if not files:
        parser.error("no .doc file found under the paths given")
    if not peers:
        print("no peer to compare with")
        return 1

    width = 44
    header = "%-*s %8s" % (width, "file", "zarn ms")
    for peer in peers:
        header += " %9s %7s" % (peer, "recall")
    print(header + "  notes")
    totals = {peer: Totals() for peer in peers}
    zarn_problems = 0
    for path, name in files:
        ours = run([args.zarn, path], args.timeout)
        if ours.text is None:
            zarn_problems += 1
        zarn_words = words(ours.text) if ours.text is not None else []
        line = "%-*s %8s" % (width, shorten(name, width),
                              "-" if ours.seconds is None else "%.0f" % (ours.seconds * 1000))
        notes = [] if ours.problem is None else ["zarn " + ours.problem]
        below = []
        for peer in peers:
            theirs = peer_text(peer, path, args.timeout, args.raw)
            if theirs.text is None:
                totals[peer].failed += 1
                notes.append("%s %s" % (peer, theirs.problem))
                line += " %9s %7s" % ("-", "-")
                continue
            peer_words = words(theirs.text)
            share, missing = recall(peer_words, zarn_words)
            totals[peer].add(share, len(peer_words), missing)
            line += " %9d %7.4f" % (len(peer_words), share)
            if share < args.threshold:
                below.append((peer, missing))
        if below:
            notes.append("below %g" % args.threshold)
        print((line + "  " + "; ".join(notes)).rstrip())
        for peer, missing in below:
            print("    missing (%s): %s" % (peer, " ".join("%s×%d" % item for item in missing.most_common(10))))

    print()
    print("%d files, zarn failed on %d" % (len(files), zarn_problems))
    for peer in peers:
        total = totals[peer]
        if not total.recalls:
            print("%s: no file measured (%d failed)" % (peer, total.failed))
            continue
        print("%s: %d files measured, %d failed; mean recall %.4f; words kept %.4f (%d of %d)" % (
            peer, len(total.recalls), total.failed, sum(total.recalls) / len(total.recalls),
            total.kept / max(total.words, 1), total.kept, total.words))
        if args.missing > 0 and total.missing:
            print("  most missed: " + " ".join("%s×%d" % item for item in total.missing.most_common(args.missing)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

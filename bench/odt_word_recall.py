#!/usr/bin/env python3
"""Measures how many of pandoc's words zarn keeps, file by file, on ODT.

usage: odt_word_recall.py ZARN PATH... [--threshold 0.99] [--missing N]

Each PATH is an .odt file or a directory searched for them. Every file is
read by

  peer  pandoc -f odt -t plain --wrap=none FILE
  zarn  zarn FILE

and both texts are cut into words the same way: NFKC, split at white space,
and each word stripped of the punctuation (Unicode P*) and the Markdown marks
("#", "*", "|", "_", "-", "[", "]") around it; a word left empty is dropped.
pandoc's note markers ("[1]") are dropped as well, since zarn writes notes
without markers, and a Markdown link "[text](target)" in zarn's text counts
as its text and its target.

Word recall is the share of pandoc's words that zarn's text also holds,
counted as a multiset. The table lists each file with pandoc's word count
and the recall, flags files below --threshold, and with --missing N shows up
to N of the words zarn lacks. The last line gives the mean recall and the
share of all words kept.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import unicodedata

MARKS = "#*|_-[]+="
NOTE_MARKER = re.compile(r"\[\d+\]")
LINK = re.compile(r"\[([^\]\n]*)\]\(([^)\s]*)\)")


def words(text):
    out = []
    text = NOTE_MARKER.sub(" ", LINK.sub(r"\1 \2", text))
    for word in unicodedata.normalize("NFKC", text).split():
        start, end = 0, len(word)
        while start < end and (unicodedata.category(word[start]).startswith("P") or word[start] in MARKS):
            start += 1
        while end > start and (unicodedata.category(word[end - 1]).startswith("P") or word[end - 1] in MARKS):
            end -= 1
        if start < end:
            out.append(word[start:end])
    return out


def recall(peer_words, zarn_words):
    """The share of peer_words that zarn_words holds (multiset), and the
    words missing with their counts."""
    if not peer_words:
        return 1.0, collections.Counter()
    peer = collections.Counter(peer_words)
    kept = peer & collections.Counter(zarn_words)
    return sum(kept.values()) / sum(peer.values()), peer - kept


def find_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in os.walk(path):
                for name in sorted(names):
                    if name.endswith(".odt"):
                        yield os.path.join(root, name)
        else:
            yield path


def run(command):
    done = subprocess.run(command, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zarn")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--threshold", type=float, default=0.99)
    parser.add_argument("--missing", type=int, default=0)
    args = parser.parse_args()
    recalls = []
    total_peer = total_kept = 0
    for path in find_files(args.paths):
        status, peer_text = run(["pandoc", "-f", "odt", "-t", "plain", "--wrap=none", path])
        if status != 0:
            print("%-60s pandoc failed" % os.path.basename(path))
            continue
        status, zarn_text = run([args.zarn, path])
        peer_words = words(peer_text)
        share, missing = recall(peer_words, words(zarn_text) if status == 0 else [])
        recalls.append(share)
        total_peer += len(peer_words)
        total_kept += len(peer_words) - sum(missing.values())
        flag = " <" if share < args.threshold else ""
        print("%-60s %7d %7.4f%s" % (os.path.basename(path)[:60], len(peer_words), share, flag))
        if args.missing and missing:
            print("    missing: " + " ".join("%s×%d" % item for item in missing.most_common(args.missing)))
    if recalls:
        print("files %d, mean recall %.4f, words kept %.4f (%d of %d)" %
              (len(recalls), sum(recalls) / len(recalls), total_kept / max(total_peer, 1), total_kept, total_peer))
    return 0


if __name__ == "__main__":
    sys.exit(main())

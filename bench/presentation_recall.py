#!/usr/bin/env python3
"""Checks that zarn gives every word of a generated deck in slide order.

usage: presentation_recall.py ZARN SOURCE.fodp DECK...

SOURCE.fodp is the flat ODP that bench/make_large_fodp.py wrote; each DECK
is a conversion of it (.pptx, .ppt, .odp). The source's words are read slide
by slide, as a slide shows them: the text of its frames in order (title,
bullets, the table row by row), then its notes. `zarn DECK` must hold those
words in that order: the script walks zarn's words and finds the source's
words one after another among them. Markup marks around a word ("#", "-",
"*", "|", "[") are dropped first, so a heading or a list item counts by its
words.

For each deck it prints the source's word count, how many were found in
order, and the first word missing with its slide. The exit status is 1 when
a deck misses a word or zarn fails.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
PRESENTATION = "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"

MARKS = "#-*|[]()"


def words_of(text):
    out = []
    for word in text.split():
        word = word.strip(MARKS)
        if word:
            out.append(word)
    return out


def paragraph_text(paragraph):
    return "".join(paragraph.itertext())


def source_words(path):
    """(word, slide number) in the order the slides show them."""
    out = []
    pages = ET.parse(path).getroot().iter("{%s}page" % DRAW)
    for number, page in enumerate(pages, start=1):
        notes = page.find("{%s}notes" % PRESENTATION)
        notes_paragraphs = list(notes.iter("{%s}p" % TEXT)) if notes is not None else []
        skip = set(map(id, notes_paragraphs))
        slide_paragraphs = [p for p in page.iter("{%s}p" % TEXT) if id(p) not in skip]
        for paragraph in slide_paragraphs + notes_paragraphs:
            out.extend((word, number) for word in words_of(paragraph_text(paragraph)))
    return out


def in_order(expected, actual):
    """The count of expected words found one after another in actual, and
    the first one missing (None when all are found)."""
    position = 0
    for index, (word, slide) in enumerate(expected):
        try:
            position = actual.index(word, position) + 1
        except ValueError:
            return index, (word, slide)
    return len(expected), None


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[2])
    zarn, source, decks = sys.argv[1], sys.argv[2], sys.argv[3:]
    expected = source_words(source)
    failed = False
    for deck in decks:
        run = subprocess.run([zarn, deck], capture_output=True, timeout=600)
        if run.returncode != 0:
            print("%s: zarn failed (%d): %s" % (deck, run.returncode, run.stderr.decode(errors="replace").strip()))
            failed = True
            continue
        found, missing = in_order(expected, words_of(run.stdout.decode("utf-8")))
        line = "%s: %d of %d words in slide order" % (deck, found, len(expected))
        if missing:
            line += "; first missing: %r on slide %d" % missing
            failed = True
        print(line)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes notes.rtf: a small document laid out as word processors write one,
with left, right and first-page headers and footers, footnotes anchored
inside paragraphs (one of them two paragraphs long, one with bold text), an
endnote (\\ftnalt in the note group) and a footnote anchored in a table
cell. Written by hand, so no other program is needed.

Usage: make_notes_fixture.py [OUTPUT_DIR]   (default: the directory of this script)
"""

import os
import sys

NOTE_MARK = r"{\cs15\super\chftn}"

DOCUMENT = (
    r"{\rtf1\ansi\ansicpg1252\deff0" "\n"
    r"{\fonttbl{\f0\froman\fcharset0 Times New Roman;}}" "\n"
    r"{\stylesheet{\s0 Normal;}{\*\cs15\super footnote reference;}}" "\n"
    r"{\info{\title Notes and page furniture}}" "\n"
    r"\paperw12240\paperh15840\facingp\titlepg\ftnbj\aenddoc" "\n"
    r"{\headerl\pard\plain\qc Left page header\par}" "\n"
    r"{\headerr\pard\plain\qc Right page header\par}" "\n"
    r"{\headerf\pard\plain\qc First page header\par}" "\n"
    r"{\footerl\pard\plain Left page footer\par}" "\n"
    r"{\footerr\pard\plain\qr Right page footer\par}" "\n"
    r"{\footerf\pard\plain First page footer\par}" "\n"
    r"\pard\plain\sa120 Body with a footnote" + NOTE_MARK
    + r"{\*\footnote\pard\plain " + NOTE_MARK + r" First footnote text.\par}"
    + r" and an endnote" + NOTE_MARK
    + r"{\*\footnote\ftnalt\pard\plain " + NOTE_MARK + r" The endnote text.\par}"
    + r".\par" "\n"
    r"\pard\plain\sa120 Second paragraph" + NOTE_MARK
    + r"{\*\footnote\pard\plain " + NOTE_MARK + r" Second footnote, {\b bold} part.\par"
    + r"\pard\plain Its second paragraph.\par}"
    + r" goes on.\par" "\n"
    r"\trowd\cellx2000\cellx4000" "\n"
    r"\pard\intbl Cell" + NOTE_MARK + r"{\*\footnote\pard\plain " + NOTE_MARK + r" Note from a cell.\par}"
    + r"\cell\pard\intbl Plain cell\cell\row" "\n"
    r"\pard\plain Closing paragraph.\par" "\n"
    "}\n"
)


def main():
    out_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(__file__))
    with open(os.path.join(out_dir, "notes.rtf"), "w", encoding="ascii", newline="\n") as f:
        f.write(DOCUMENT)


if __name__ == "__main__":
    main()

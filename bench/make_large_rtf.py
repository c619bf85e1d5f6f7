#!/usr/bin/env python3
"""Writes a large RTF document for the RTF benchmark by repeating the body of
the LibreOffice fixture (styled paragraphs, a hyperlink field, a footnote, a
table and a picture) under its header until the file reaches the target size.

Usage: make_large_rtf.py OUTPUT [MEGABYTES]   (default 20)
"""

import os
import sys

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rtf", "tests", "data", "libreoffice.rtf")


def main():
    out_path = sys.argv[1]
    target = int(float(sys.argv[2]) * 1_000_000) if len(sys.argv) > 2 else 20_000_000
    with open(FIXTURE, "rb") as f:
        source = f.read()
    # The body starts with the first paragraph reset of the main text and ends
    # before the closing brace of the document group.
    start = source.index(b"\\pard\\plain")
    end = source.rindex(b"}")
    header, body = source[:start], source[start:end]
    with open(out_path, "wb") as out:
        out.write(header)
        written = len(header)
        while written < target:
            out.write(body)
            written += len(body)
        out.write(b"}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Makes type3.pdf, a one-page matplotlib figure whose text is drawn with
Type 3 fonts (pdf.fonttype 3): each glyph is a small content stream in the
font's /CharProcs, which the font-asset tests turn into outlines.

The page shows "Ag1" in DejaVu Sans and, in DejaVu Serif, "x" and e acute
(glyph name "eacute", code 233: a code outside printable ASCII whose
character comes from the glyph name), so two Type 3 fonts each contribute a
few glyphs. No axes are drawn, which keeps the file small.

Usage: make_type3_fixture.py [OUTPUT_DIR]   (default: the directory of this script)
Needs python3-matplotlib.
"""

import os
import sys

import matplotlib

matplotlib.use("pdf")
matplotlib.rcParams["pdf.fonttype"] = 3
matplotlib.rcParams["pdf.compression"] = 6

import matplotlib.pyplot as plt  # noqa: E402


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    figure = plt.figure(figsize=(2, 1))
    figure.text(0.1, 0.6, "Ag1", family="DejaVu Sans", size=20)
    figure.text(0.1, 0.2, "x\u00e9", family="DejaVu Serif", size=20)
    figure.savefig(os.path.join(out_dir, "type3.pdf"), metadata={"CreationDate": None, "Producer": None})


if __name__ == "__main__":
    main()

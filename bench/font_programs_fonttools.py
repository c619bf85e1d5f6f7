#!/usr/bin/python3
"""The peer side of font_programs_bench: python3-fonttools outlining and
measuring every glyph of the same fonts (control bounds and advance).

Usage: font_programs_fonttools.py [--repeat N]
Prints one line per font: glyphs, best seconds of N runs, microseconds per glyph.
Compare with `build/release/bench/font_programs_bench`.
"""

import argparse
import os
import time

from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont

FONTS = [
    ("LiberationSans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
    ("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
    ("NimbusSans (Type 1)", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"),
    ("NotoSansCJK (CID CFF)", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"),
]


def outline_sfnt(path):
    font = TTFont(path, fontNumber=0)
    glyphs = font.getGlyphSet()
    hmtx = font["hmtx"].metrics
    total = 0
    for name in font.getGlyphOrder():
        pen = ControlBoundsPen(glyphs)
        glyphs[name].draw(pen)
        total += hmtx[name][0]
    return len(font.getGlyphOrder())


def outline_type1(path):
    from fontTools.t1Lib import T1Font
    font = T1Font(path)
    font.parse()
    charstrings = font["CharStrings"]
    for name in charstrings.keys():
        pen = ControlBoundsPen(None)
        charstrings[name].draw(pen)
    return len(charstrings)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    for label, path in FONTS:
        if not os.path.exists(path):
            print("%s: missing %s" % (label, path))
            continue
        outline = outline_type1 if path.endswith(".t1") else outline_sfnt
        best = None
        for _ in range(args.repeat):
            start = time.perf_counter()
            count = outline(path)
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        print("%s: %d glyphs, %.3f s, %.1f us/glyph" % (label, count, best, best * 1e6 / count))


if __name__ == "__main__":
    main()

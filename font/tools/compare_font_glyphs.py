#!/usr/bin/python3
"""Compares zarn_font_glyphs with python3-fonttools on every glyph of fonts.

For each FONT (TrueType .ttf, OpenType .otf/.ttc with CFF outlines, Type 1
.t1/.pfb/.pfa) both sides list, per glyph: id, name, advance and box. The box
is the glyph header's for TrueType and the bounds of all points (control
points included, truncated toward zero) for CFF and Type 1; "-" when the
glyph draws nothing. A Type 1 font with an .afm beside it is also checked
against the .afm's widths (WX).

Usage: compare_font_glyphs.py [--tool PATH] [--face N] FONT...
Prints one line per font: glyphs compared and how many agree per field, and
the first few disagreements. Exits 1 when any field disagrees.
"""

import argparse
import io
import math
import os
import re
import subprocess
import sys

from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont

DEFAULT_TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "build", "release", "font", "zarn_font_glyphs")


def trunc_box(bounds):
    if bounds is None:
        return "-"
    clamp = lambda v: max(-32768, min(32767, int(math.trunc(v))))
    return " ".join(str(clamp(v)) for v in bounds)


def sfnt_rows(path, face):
    font = TTFont(path, fontNumber=face, lazy=True)
    order = font.getGlyphOrder()
    hmtx = font["hmtx"].metrics
    named = "post" in font and font["post"].formatType in (1.0, 2.0)
    rows = []
    if "glyf" in font:
        glyf = font["glyf"]
        for gid, name in enumerate(order):
            glyph = glyf[name]
            box = "-"
            # A composite of empty glyphs draws nothing, whatever its header says.
            if glyph.numberOfContours != 0 and hasattr(glyph, "xMin") and len(glyph.getCoordinates(glyf)[0]):
                box = "%d %d %d %d" % (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax)
            # fontTools tells apart glyphs of one name by a "#N" suffix.
            rows.append((gid, re.sub(r"#\d+$", "", name) if named else "-", hmtx[name][0], box))
        return rows
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    charstrings = top.CharStrings
    for gid, name in enumerate(order):
        charstring = charstrings[name]
        pen = ControlBoundsPen(None)
        charstring.draw(pen)
        width = charstring.width if charstring.width is not None else 0
        rows.append((gid, name, max(0, min(65535, round_half_away(width))), trunc_box(pen.bounds)))
    return rows


def round_half_away(value):
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


def type1_rows(path):
    from fontTools.t1Lib import T1Font
    font = T1Font(path)
    font.parse()
    charstrings = font["CharStrings"]
    rows = []
    # The reader keeps no .notdef: ids count the other glyphs in file order.
    names = [name for name in charstrings.keys() if name != ".notdef"]
    for gid, name in enumerate(names):
        charstring = charstrings[name]
        pen = ControlBoundsPen(None)
        charstring.draw(pen)
        # Type 1 advances are whole units truncated toward zero (TeX fonts
        # have fractional widths from div); a width of 0 is no advance.
        advance = int(math.trunc(charstring.width or 0))
        rows.append((gid, name, advance if advance > 0 else None, trunc_box(pen.bounds)))
    return rows


def afm_widths(path):
    base = os.path.splitext(path)[0]
    for candidate in (base + ".afm",):
        if os.path.exists(candidate):
            widths = {}
            with open(candidate, encoding="latin-1") as f:
                for line in f:
                    if not line.startswith("C "):
                        continue
                    fields = dict(part.strip().split(" ", 1) for part in line.split(";") if part.strip())
                    widths[fields["N"]] = round(float(fields["WX"]))
            return widths
    return None


def tool_rows(tool, path, face):
    command = [tool, path] + (["--face", str(face)] if face else [])
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    rows = []
    for line in output.splitlines():
        gid, name, advance, box = line.split("\t")
        rows.append((int(gid), name, int(advance) if advance != "-" else None, box))
    return rows


def compare(tool, path, face):
    is_type1 = path.endswith((".t1", ".pfb", ".pfa"))
    expected = type1_rows(path) if is_type1 else sfnt_rows(path, face)
    ours = tool_rows(tool, path, face)
    fields = ["name", "advance", "box"]
    agree = {field: 0 for field in fields}
    samples = []
    if len(ours) != len(expected):
        samples.append("glyph count %d, fontTools %d" % (len(ours), len(expected)))
    for mine, theirs in zip(ours, expected):
        for index, field in enumerate(fields, start=1):
            if mine[index] == theirs[index]:
                agree[field] += 1
            elif len(samples) < 5:
                samples.append("glyph %d %s: %r, fontTools %r" % (mine[0], field, mine[index], theirs[index]))
    count = min(len(ours), len(expected))
    report = "%s: %d glyphs; " % (os.path.basename(path), count)
    report += ", ".join("%s %d" % (field, agree[field]) for field in fields)
    ok = all(agree[field] == count for field in fields) and len(ours) == len(expected)
    widths = afm_widths(path) if is_type1 else None
    if widths is not None:
        checked = [(name, advance) for _, name, advance, _ in ours if name in widths]
        matching = sum(1 for name, advance in checked if widths[name] == advance)
        report += "; .afm widths %d of %d" % (matching, len(checked))
        ok = ok and matching == len(checked)
        for name, advance in checked:
            if widths[name] != advance and len(samples) < 8:
                samples.append("%s advance %r, .afm %r" % (name, advance, widths[name]))
    print(report)
    for sample in samples:
        print("    " + sample)
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default=os.environ.get("ZARN_FONT_GLYPHS", DEFAULT_TOOL))
    parser.add_argument("--face", type=int, default=0)
    parser.add_argument("fonts", nargs="+")
    args = parser.parse_args()
    ok = True
    for path in args.fonts:
        ok = compare(args.tool, path, args.face) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

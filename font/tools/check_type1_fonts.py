#!/usr/bin/python3
"""Compares every glyph of Type 1 fonts as zarn_type1_glyphs reads them with
python3-fonttools and, where a .afm file sits beside the font, with its
metrics. Not part of the test suite: it needs the fonts installed here.

    font/tools/check_type1_fonts.py TOOL FONT...

TOOL is the built zarn_type1_glyphs. For each font it prints the agreement
of: glyph names (CharStrings order, .notdef left out), advances with the
fontTools widths and the .afm WX values, boxes with fontTools'
ControlBoundsPen (control points included, truncated towards zero like
ours), and the .afm B values (tight bounds) with ours and with fontTools'
BoundsPen. Disagreements are listed, at most 10 per kind.
"""
import math
import os
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.t1Lib import T1Font


def ours(tool, path):
    out = subprocess.run([tool, path], capture_output=True, text=True, check=True).stdout
    glyphs = {}
    order = []
    for line in out.splitlines():
        _, name, advance, *box = line.split()
        order.append(name)
        glyphs[name] = (None if advance == "-" else int(advance),
                        None if box[0] == "-" else tuple(int(v) for v in box))
    return order, glyphs


def afm_metrics(path):
    afm = os.path.splitext(path)[0] + ".afm"
    if not os.path.exists(afm):
        return None
    metrics = {}
    with open(afm, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(item.strip().split(" ", 1) for item in line.split(";") if item.strip())
            box = tuple(int(v) for v in fields["B"].split())
            metrics[fields["N"]] = (int(fields["WX"]), box)
    return metrics


def truncated(bounds):
    return tuple(int(math.trunc(v)) for v in bounds)


def check(tool, path):
    order, glyphs = ours(tool, path)
    font = T1Font(path)
    font.parse()
    glyph_set = font.getGlyphSet()
    names = [n for n in font.font["CharStrings"].keys() if n != ".notdef"]
    afm = afm_metrics(path)
    counts = {"names": order == names, "advance": 0, "box": 0, "afm_advance": 0, "afm_box": 0, "afm_tight": 0,
              "afm_contained": 0, "afm_glyphs": 0, "fonttools_tight_afm": 0}
    problems = {}

    def problem(kind, text):
        problems.setdefault(kind, []).append(text)

    for name in names:
        glyph = glyph_set[name]
        control = ControlBoundsPen(glyph_set)
        glyph.draw(control)
        tight = BoundsPen(glyph_set)
        glyph.draw(tight)
        advance, box = glyphs.get(name, (None, None))
        expected_advance = int(glyph.width) if glyph.width > 0 else None
        if advance == expected_advance:
            counts["advance"] += 1
        else:
            problem("advance", f"{name}: ours {advance}, fontTools {glyph.width}")
        expected_box = truncated(control.bounds) if control.bounds else None
        if box == expected_box:
            counts["box"] += 1
        else:
            problem("box", f"{name}: ours {box}, fontTools {control.bounds}")
        if afm and name in afm:
            counts["afm_glyphs"] += 1
            wx, afm_box = afm[name]
            if advance == wx or (advance is None and wx == 0):
                counts["afm_advance"] += 1
            else:
                problem("afm_advance", f"{name}: ours {advance}, afm {wx}")
            if box is None and afm_box == (0, 0, 0, 0):
                counts["afm_box"] += 1
                counts["afm_tight"] += 1
                counts["afm_contained"] += 1
                counts["fonttools_tight_afm"] += 1
                continue
            if tight.bounds and tuple(round(v) for v in tight.bounds) == afm_box:
                counts["fonttools_tight_afm"] += 1
            if box == afm_box:
                counts["afm_box"] += 1
            if box and box[0] <= afm_box[0] and box[1] <= afm_box[1] and box[2] >= afm_box[2] - 1 and \
                    box[3] >= afm_box[3] - 1:
                counts["afm_contained"] += 1
            else:
                problem("afm_box", f"{name}: ours {box}, afm {afm_box}")
    total = len(names)
    print(f"{os.path.basename(path)}: {total} glyphs, names in order {'yes' if counts['names'] else 'NO'}; "
          f"advance = fontTools {counts['advance']}/{total}; box = fontTools control box {counts['box']}/{total}")
    if afm:
        n = counts["afm_glyphs"]
        print(f"  afm ({n} glyphs): advance = WX {counts['afm_advance']}/{n}; box = B {counts['afm_box']}/{n}; "
              f"box contains B {counts['afm_contained']}/{n}; fontTools tight bounds = B "
              f"{counts['fonttools_tight_afm']}/{n}")
    for kind, texts in problems.items():
        for text in texts[:10]:
            print(f"  {kind}: {text}")
    return not any(k in problems for k in ("advance", "box", "afm_advance")) and counts["names"]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    ok = all([check(sys.argv[1], path) for path in sys.argv[2:]])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Compares the TrueType reader with fontTools on every glyph of whole fonts.

Not run by the build or CI: it needs python3-fonttools, the Debian fonts and
a dump program of ours. The dump program is run as `DUMP FONT` and prints a
first line "glyphs N long_metrics M", then one line per glyph id, tab
separated: id, 'post' name (empty for none), advance, the box as
"xMin yMin xMax yMax" or "-" for no outline, the contour count and the point
count of the outline.

    compare_with_fonttools.py DUMP [FONT...]

Compared per glyph: the name (where 'post' names glyphs), the 'hmtx'
advance, the 'glyf' header box and presence of an outline, and the contour
and point counts (composites with their components expanded). Prints the
agreement per font and the first differences.
"""
import subprocess
import sys

from fontTools.ttLib import TTFont

DEFAULT_FONTS = [
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
]


def expected(path):
    font = TTFont(path)
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    # Names as 'post' stores them: fontTools renames duplicates and fills
    # gaps, so only format 1 and 2 tables are compared, from the raw list.
    post = font["post"]
    names = None
    if post.formatType in (1.0, 2.0):
        renamed = getattr(post, "mapping", {})
        names = [renamed.get(n, n) for n in font.getGlyphOrder()]
    rows = []
    for gid, name in enumerate(font.getGlyphOrder()):
        glyph = glyf[name]
        if glyph.numberOfContours == 0:
            box, contours, points = None, 0, 0
        else:
            coordinates, ends, _ = glyph.getCoordinates(glyf)
            box = (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax)
            contours, points = len(ends), len(coordinates)
            if points == 0:
                box = None
        rows.append((names[gid] if names else None, hmtx[name][0], box, contours, points))
    return font["hhea"].numberOfHMetrics, rows


def ours(dump, path):
    lines = subprocess.run([dump, path], check=True, capture_output=True, text=True).stdout.splitlines()
    header = lines[0].split()
    rows = []
    for line in lines[1:]:
        fields = line.split("\t")
        box = None if fields[3] == "-" else tuple(int(v) for v in fields[3].split())
        rows.append((fields[1], int(fields[2]), box, int(fields[4]), int(fields[5])))
    return int(header[3]), rows


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    dump = sys.argv[1]
    fonts = sys.argv[2:] or DEFAULT_FONTS
    status = 0
    for path in fonts:
        long_metrics, want = expected(path)
        got_long_metrics, got = ours(dump, path)
        fields = ["name", "advance", "box", "contours", "points"]
        agree = {f: 0 for f in fields}
        differences = []
        for gid, (w, g) in enumerate(zip(want, got)):
            for i, field in enumerate(fields):
                if field == "name" and w[0] is None:
                    agree[field] += 1
                    continue
                if w[i] == g[i]:
                    agree[field] += 1
                elif len(differences) < 10:
                    differences.append("  glyph {} {}: fontTools {!r}, ours {!r}".format(gid, field, w[i], g[i]))
        count = len(want)
        print("{}: {} glyphs (ours {}), long metrics {} (ours {})".format(
            path, count, len(got), long_metrics, got_long_metrics))
        print("  " + ", ".join("{} {}/{}".format(f, agree[f], count) for f in fields))
        for line in differences:
            print(line)
        if differences or count != len(got) or long_metrics != got_long_metrics:
            status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()

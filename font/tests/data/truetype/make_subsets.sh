#!/bin/sh
# Makes the TrueType subsets the font tests read, from the Debian packages
# fonts-liberation2 and fonts-dejavu-core, with python3-fonttools, and prints
# the values the tests expect as fontTools reads them from the subsets.
# Run it from anywhere; it rewrites the two files beside it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
subset="/usr/bin/python3 -m fontTools.subset"

# Glyph ids kept as in the whole font ('A' 36, the composite 'Aacute' 131),
# hinting programs kept, no glyph names ('post' format 3).
$subset /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf \
    --unicodes=U+0020,U+0041,U+00C1 --retain-gids --no-glyph-names --layout-features= \
    --drop-tables+=GDEF,GPOS,GSUB,name,OS/2,gasp --notdef-outline \
    --output-file="$here/liberation_sans_subset.ttf"

# Glyph ids renumbered, 'post' format 2 names kept, no hinting.
$subset /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
    --unicodes=U+0020,U+0041,U+0061,U+2588 --glyph-names --layout-features= \
    --drop-tables+=GDEF,GPOS,GSUB,name,OS/2,gasp,FFTM --notdef-outline --no-hinting \
    --output-file="$here/dejavu_sans_mono_subset.ttf"

/usr/bin/python3 - "$here" <<'PY'
import sys
from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont

for name in ["liberation_sans_subset.ttf", "dejavu_sans_mono_subset.ttf"]:
    font = TTFont(sys.argv[1] + "/" + name)
    order = font.getGlyphOrder()
    glyf = font["glyf"]
    print(name, "glyphs", len(order), "unitsPerEm", font["head"].unitsPerEm,
          "long metrics", font["hhea"].numberOfHMetrics, "indexToLocFormat", font["head"].indexToLocFormat, "post", font["post"].formatType,
          "maxp", font["maxp"].maxTwilightPoints, font["maxp"].maxStorage,
          font["maxp"].maxFunctionDefs, font["maxp"].maxStackElements)
    for table in ["fpgm", "prep", "cvt "]:
        if table in font:
            print("  ", table, len(font.getTableData(table)))
    cmap = font["cmap"].getBestCmap()
    for code, glyph_name in sorted(cmap.items()):
        gid = font.getGlyphID(glyph_name)
        g = glyf[glyph_name]
        points = 0 if g.numberOfContours == 0 else len(g.getCoordinates(glyf)[0])
        contours = 0 if g.numberOfContours == 0 else len(g.getCoordinates(glyf)[1])
        box = (g.xMin, g.yMin, g.xMax, g.yMax) if g.numberOfContours else None
        instructions = len(g.program.getBytecode()) if hasattr(g, "program") and g.numberOfContours > 0 else 0
        print("   U+%04X" % code, gid, glyph_name, "advance", font["hmtx"][glyph_name][0],
              "box", box, "contours", contours, "points", points, "instructions", instructions)
PY

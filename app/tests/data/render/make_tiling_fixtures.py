#!/usr/bin/python3
"""Makes tiling_patterns.pdf and tiling_hostile.pdf of this directory, and
the reference images of tiling_patterns.pdf.

  tiling_patterns.pdf  written here by hand, one page each:
      0  a square filled with a coloured checkerboard cell (red and blue
         squares, 40 points a step)
      1  an uncoloured striped cell filled twice, in red and in blue through
         a [/Pattern /DeviceRGB] space; the cell's own colour operator is
         to be ignored
      2  the checkerboard turned by 30 degrees through its /Matrix
      3  a thick line and a curve stroked with an axial shading pattern, and
         a line stroked with the checkerboard
  tiling_hostile.pdf   cells of 0.0001 and of 1e9 units, and a cell that
                       fills with its own pattern: each must draw in bounded
                       time

Each page of tiling_patterns.pdf gets its reference NAME.pN.pgm,
`pdftoppm -r 50 -gray` like the other fixtures here;
app/tests/e2e/render_test.cpp lists the pages it compares.

Usage: make_tiling_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import subprocess
import sys
import tempfile


def stream(entries, content):
    return b"<< %s /Length %d >>\nstream\n" % (entries, len(content)) + content + b"\nendstream"


def write_pdf(path, objects):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(offsets) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def document(pages, extra):
    """Catalog, page tree, then per page (resources, content), then `extra`
    objects numbered from 3 + 2 * len(pages)."""
    kids = b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(len(pages)))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(pages))]
    for i, (resources, content) in enumerate(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents %d 0 R "
                       b"/Resources %s >>" % (4 + 2 * i, resources))
        objects.append(stream(b"", content))
    return objects + extra


CHECKER = b"1 0 0 rg 0 0 20 20 re f 0 0 1 rg 20 20 20 20 re f"


def tiling_patterns():
    first = 3 + 2 * 4  # the first object after the pages
    checker, turned, stripes, shading = first, first + 1, first + 2, first + 3
    pages = [
        (b"<< /Pattern << /C %d 0 R >> >>" % checker,
         b"0.9 g 0 0 200 200 re f /Pattern cs /C scn 20 20 160 160 re f"),
        (b"<< /Pattern << /U %d 0 R >> /ColorSpace << /UP [/Pattern /DeviceRGB] >> >>" % stripes,
         b"/UP cs 1 0 0 /U scn 20 110 160 70 re f 0 0 1 /U scn 20 20 160 70 re f"),
        (b"<< /Pattern << /T %d 0 R >> >>" % turned,
         b"/Pattern cs /T scn 20 20 160 160 re f"),
        (b"<< /Pattern << /S %d 0 R /C %d 0 R >> >>" % (shading, checker),
         b"/Pattern CS /S SCN 16 w 20 150 m 180 150 l S 8 w 20 60 m 60 140 140 -20 180 80 c S "
         b"/C SCN 30 w 20 20 m 180 20 l S"),
    ]
    cell = b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 40] /XStep 40 /YStep 40 /Resources << >>"
    extra = [
        stream(cell, CHECKER),
        stream(cell + b" /Matrix [0.866 0.5 -0.5 0.866 0 0]", CHECKER),
        stream(b"/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
               b"/Resources << >>", b"0 1 0 rg 0 0 8 20 re f"),
        b"<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 180 0] "
        b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>",
    ]
    return document(pages, extra)


def tiling_hostile():
    first = 3 + 2 * 1
    tiny, huge, itself = first, first + 1, first + 2
    pages = [
        (b"<< /Pattern << /Tiny %d 0 R /Huge %d 0 R /Self %d 0 R >> >>" % (tiny, huge, itself),
         b"/Pattern cs /Tiny scn 0 0 200 60 re f /Huge scn 0 60 200 60 re f /Self scn 0 120 200 80 re f"),
    ]
    extra = [
        stream(b"/PatternType 1 /PaintType 1 /BBox [0 0 0.0001 0.0001] /XStep 0.0001 /YStep 0.0001 "
               b"/Resources << >>", b"1 0 0 rg 0 0 0.00005 0.00005 re f"),
        stream(b"/PatternType 1 /PaintType 1 /BBox [0 0 1000000000 1000000000] /XStep 1000000000 /YStep 1000000000 /Resources << >>",
               b"0 0 1 rg 0 0 500000000 500000000 re f 0 1 0 rg 0 0 50 50 re f"),
        stream(b"/PatternType 1 /PaintType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
               b"/Resources << /Pattern << /Self %d 0 R >> >>" % itself,
               b"/Pattern cs /Self scn 0 0 10 10 re f 10 10 10 10 re f 0 g 5 5 10 10 re f"),
    ]
    return document(pages, extra)


def write_references(out_dir, stem):
    pdf = os.path.join(out_dir, stem + ".pdf")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["pdftoppm", "-r", "50", "-gray", pdf, os.path.join(tmp, "p")], check=True)
        pages = sorted(f for f in os.listdir(tmp) if f.endswith(".pgm"))
        for index, name in enumerate(pages):
            os.replace(os.path.join(tmp, name), os.path.join(out_dir, "%s.p%d.pgm" % (stem, index)))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_pdf(os.path.join(out_dir, "tiling_patterns.pdf"), tiling_patterns())
    write_pdf(os.path.join(out_dir, "tiling_hostile.pdf"), tiling_hostile())
    write_references(out_dir, "tiling_patterns")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Makes tiling_cell_paint.pdf and tiling_cell_hostile.pdf of this
directory, and the reference images of tiling_cell_paint.pdf: tiling
pattern cells that paint images and text.

  tiling_cell_paint.pdf  written here by hand, one page each:
      0  a coloured pattern whose cell is one 2x2 RGB image (red, green /
         blue, yellow), 40 points a step, tiled over a 160-point square,
         as office producers write a picture or texture fill
      1  an uncoloured pattern whose cell paints an 8x8 image mask (a
         filled square in its lower-left quarter), filled in red and in
         blue, with a bar across the cell's top
      2  a coloured 100-point cell holding a grey band and then a line of
         text "Hi" in Helvetica Bold, 48 points, in black, over the band's
         top: the text covers the band where they overlap
  tiling_cell_hostile.pdf  cells whose image declares 1e6 x 1e6 samples,
      and a cell that paints one 512x512 image 10,000 times: each must
      draw in bounded time and memory

Each page of tiling_cell_paint.pdf gets its reference NAME.pN.pgm,
`pdftoppm -r 50 -gray` like the other fixtures here;
app/tests/e2e/render_test.cpp compares them and checks chosen pixels.

Usage: make_tiling_cell_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import sys
import zlib

# The PDF writer and the references of the plain tiling fixtures.
from make_tiling_fixtures import document, stream, write_pdf, write_references


# Rows from the top: red, green / blue, yellow.
QUAD = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])

# 8x8, one bit a sample, 0 paints: the lower-left 4x4 (rows 4 to 7 from
# the top, columns 0 to 3).
MASK = bytes([0xFF] * 4 + [0x0F] * 4)


def tiling_cell_paint():
    first = 3 + 2 * 3
    quad_cell, quad_image, mask_cell, text_cell, font = first, first + 1, first + 2, first + 3, first + 4
    pages = [
        (b"<< /Pattern << /P %d 0 R >> >>" % quad_cell,
         b"0.9 g 0 0 200 200 re f /Pattern cs /P scn 20 20 160 160 re f"),
        (b"<< /Pattern << /M %d 0 R >> /ColorSpace << /UP [/Pattern /DeviceRGB] >> >>" % mask_cell,
         b"/UP cs 1 0 0 /M scn 20 110 160 80 re f 0 0 1 /M scn 20 10 160 80 re f"),
        (b"<< /Pattern << /T %d 0 R >> >>" % text_cell,
         b"/Pattern cs /T scn 0 0 200 200 re f"),
    ]
    extra = [
        stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 40] /XStep 40 /YStep 40 "
               b"/Resources << /XObject << /Im %d 0 R >> >>" % quad_image,
               b"q 40 0 0 40 0 0 cm /Im Do Q"),
        stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
               b"/BitsPerComponent 8", QUAD),
        # The mask covers the lower-left 20x20 of the 40-point cell.
        stream(b"/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 40 40] /XStep 40 /YStep 40 "
               b"/Resources << >>",
               b"q 40 0 0 40 0 0 cm BI /W 8 /H 8 /IM true /BPC 1 ID " + MASK + b" EI Q "
               b"0 32 40 8 re f"),
        stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] /XStep 100 /YStep 100 "
               b"/Resources << /Font << /F %d 0 R >> >>" % font,
               b"0.5 g 0 0 100 40 re f 0 g BT /F 48 Tf 10 30 Td (Hi) Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
    ]
    return document(pages, extra)


def tiling_cell_hostile():
    first = 3 + 2 * 1
    huge_cell, huge_image, repeat_cell, large_image = first, first + 1, first + 2, first + 3
    pages = [
        (b"<< /Pattern << /H %d 0 R /R %d 0 R >> >>" % (huge_cell, repeat_cell),
         b"/Pattern cs /H scn 0 0 200 100 re f /R scn 0 100 200 100 re f"),
    ]
    large = zlib.compress(bytes(range(256)) * (512 * 512 * 3 // 256))
    extra = [
        stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
               b"/Resources << /XObject << /Im %d 0 R >> >>" % huge_image,
               b"q 20 0 0 20 0 0 cm /Im Do Q"),
        stream(b"/Type /XObject /Subtype /Image /Width 1000000 /Height 1000000 /ColorSpace /DeviceRGB "
               b"/BitsPerComponent 8 /Filter /FlateDecode", zlib.compress(bytes(3000))),
        stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
               b"/Resources << /XObject << /Im %d 0 R >> >>" % large_image,
               b"q 20 0 0 20 0 0 cm " + b"/Im Do " * 10000 + b"Q"),
        stream(b"/Type /XObject /Subtype /Image /Width 512 /Height 512 /ColorSpace /DeviceRGB "
               b"/BitsPerComponent 8 /Filter /FlateDecode", large),
    ]
    return document(pages, extra)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_pdf(os.path.join(out_dir, "tiling_cell_paint.pdf"), tiling_cell_paint())
    write_pdf(os.path.join(out_dir, "tiling_cell_hostile.pdf"), tiling_cell_hostile())
    write_references(out_dir, "tiling_cell_paint")


if __name__ == "__main__":
    main()

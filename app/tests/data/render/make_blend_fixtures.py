#!/usr/bin/python3
"""Makes blend_modes.pdf of this directory: colours painted under each
blend mode of an ExtGState's /BM.

  page 0  a 4 x 4 grid of 50-point cells, one per mode in the order
          Normal, Multiply, Screen, Overlay / Darken, Lighten, ColorDodge,
          ColorBurn / HardLight, SoftLight, Difference, Exclusion / Hue,
          Saturation, Color, Luminosity, rows from the top: each cell is
          filled with the backdrop (0.8 0.4 0.2) and then a 30-point square
          in its middle with the source (0.3 0.7 0.5) under its mode
  page 1  the same backdrop over the left half of the page: a 2x2 RGB
          image (red, green / blue, white) under Multiply across the whole
          width, then a white bar of text "II" in Helvetica Bold under
          Difference across both halves, a square under /BM
          [/Unknown /Screen] (the first known name of an array counts), and
          an isolated transparency group painting the source colour under
          Difference: with the group's own transparent backdrop under it,
          the square shows its colour plainly

The expected colours of app/tests/e2e/render_test.cpp were read from
`pdftoppm -r 50` of this file, but for Hue and Saturation, which follow the
modes' definition.

Usage: make_blend_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import sys

from make_tiling_fixtures import document, stream, write_pdf

MODES = [b"Normal", b"Multiply", b"Screen", b"Overlay", b"Darken", b"Lighten", b"ColorDodge", b"ColorBurn",
         b"HardLight", b"SoftLight", b"Difference", b"Exclusion", b"Hue", b"Saturation", b"Color", b"Luminosity"]

# Rows from the top: red, green / blue, white.
QUAD = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255])


def blend_modes():
    states = b" ".join(b"/G%d << /BM /%s >>" % (i, mode) for i, mode in enumerate(MODES))
    grid = bytearray()
    for i in range(len(MODES)):
        x = 50 * (i % 4)
        y = 150 - 50 * (i // 4)
        grid += b"q 0.8 0.4 0.2 rg %d %d 50 50 re f /G%d gs 0.3 0.7 0.5 rg %d %d 30 30 re f Q\n" % (
            x, y, i, x + 10, y + 10)
    first = 3 + 2 * 2
    image, font, group = first, first + 1, first + 2
    second = (b"0.8 0.4 0.2 rg 0 0 100 200 re f "
              b"q /M gs 200 0 0 100 0 100 cm /Im Do Q "
              b"q /D gs 1 g BT /F 60 Tf 40 30 Td (IIIIII) Tj ET Q "
              b"q /S gs 0.3 0.7 0.5 rg 10 80 30 15 re f Q "
              b"q /Gi Do Q")
    pages = [
        (b"<< /ExtGState << %s >> >>" % states, bytes(grid)),
        (b"<< /ExtGState << /M << /BM /Multiply >> /D << /BM /Difference >> "
         b"/S << /BM [/Unknown /Screen] >> >> /XObject << /Im %d 0 R /Gi %d 0 R >> /Font << /F %d 0 R >> >>"
         % (image, group, font),
         second),
    ]
    extra = [
        stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
               QUAD),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
        stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
               b"/Group << /S /Transparency /I true >> /Resources << /ExtGState << /D << /BM /Difference >> >> >>",
               b"/D gs 0.3 0.7 0.5 rg 60 80 30 15 re f"),
    ]
    return document(pages, extra)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_pdf(os.path.join(out_dir, "blend_modes.pdf"), blend_modes())


if __name__ == "__main__":
    main()

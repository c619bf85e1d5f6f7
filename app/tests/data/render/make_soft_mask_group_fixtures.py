#!/usr/bin/python3
"""Makes soft_mask_group.pdf and soft_mask_group_hostile.pdf of this
directory, and the reference images of soft_mask_group.pdf: soft masks set
by gs, whose groups fade what is painted under them.

  soft_mask_group.pdf  written here by hand, one page each:
      0  a 2x2 RGB image (red, green / blue, yellow) over 20..180 under an
         /Alpha mask whose group fills the left half of the page at ca
         0.25: the left half of the picture shows at a quarter strength,
         the right half not at all (the group leaves it uncovered)
      1  a blue square under a /Luminosity mask whose group is an axial
         shading from black at x = 20 to white at x = 180: the square
         fades in from the left
      2  the line "HH" in Helvetica Bold, 72 points, baseline at y = 70,
         under an /Alpha mask whose group covers y >= 100: only the tops
         of the letters show
      3  a mask of constant ca 0.25 set inside q ... Q over a blue band at
         the top, then a band painted after Q, then the mask set again and
         cleared by /SMask /None before the bottom band: only the top band
         is faded
  soft_mask_group_hostile.pdf  page 0: a group that sets a mask whose
      group is itself, and a chain of 40 groups each setting the next;
      page 1: 10,000 rectangles and 10,000 lines of text under one mask.
      Each must draw in bounded time.

Each page of soft_mask_group.pdf gets its reference NAME.pN.pgm,
`pdftoppm -r 50 -gray` like the other fixtures here;
app/tests/e2e/render_test.cpp compares them and checks chosen pixels.

Usage: make_soft_mask_group_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import sys
import zlib

# The PDF writer and the references of the plain tiling fixtures.
from make_tiling_fixtures import document, stream, write_pdf, write_references


# Rows from the top: red, green / blue, yellow.
QUAD = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])

GROUP = b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >> "


def soft_mask_group():
    first = 3 + 2 * 4
    (image, alpha_group, quarter, shade_group, shading, text_group, font, constant_group) = range(first, first + 8)
    mask = b"<< /Type /ExtGState /SMask << /Type /Mask /S /%s /G %d 0 R >> >>"
    pages = [
        (b"<< /XObject << /Im %d 0 R >> /ExtGState << /M %s >> >>" % (image, mask % (b"Alpha", alpha_group)),
         b"/M gs q 160 0 0 160 20 20 cm /Im Do Q"),
        (b"<< /ExtGState << /M %s >> >>" % (mask % (b"Luminosity", shade_group)),
         b"/M gs 0 0 1 rg 20 20 160 160 re f"),
        (b"<< /Font << /F %d 0 R >> /ExtGState << /M %s >> >>" % (font, mask % (b"Alpha", text_group)),
         b"/M gs 0 g BT /F 72 Tf 20 70 Td (HH) Tj ET"),
        (b"<< /ExtGState << /M %s /N << /SMask /None >> >> >>" % (mask % (b"Alpha", constant_group)),
         b"0 0 1 rg q /M gs 20 140 160 40 re f Q 20 80 160 40 re f /M gs /N gs 20 20 160 40 re f"),
    ]
    extra = [
        stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
               b"/BitsPerComponent 8", QUAD),
        stream(GROUP + b"/Resources << /ExtGState << /Q %d 0 R >> >>" % quarter,
               b"/Q gs 0 g 0 0 100 200 re f"),
        b"<< /Type /ExtGState /ca 0.25 >>",
        stream(GROUP + b"/Resources << /Shading << /S %d 0 R >> >>" % shading, b"/S sh"),
        b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [20 0 180 0] /Extend [true true] "
        b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
        stream(GROUP + b"/Resources << >>", b"0 g 0 100 200 100 re f"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
        stream(GROUP + b"/Resources << /ExtGState << /Q %d 0 R >> >>" % quarter,
               b"/Q gs 0 g 0 0 200 200 re f"),
    ]
    return document(pages, extra)


def soft_mask_group_hostile():
    first = 3 + 2 * 2
    chain = 40
    looping, font = first, first + 1
    chain_first = first + 2
    many_group = chain_first + chain
    mask = b"<< /SMask << /Type /Mask /S /Alpha /G %d 0 R >> >>"
    # One block of 100 places repeated 100 times: it compresses well.
    block = bytearray()
    for i in range(100):
        x, y = 2 * i % 200, 2 * i
        block += b"%d %d 1 1 re f BT /F 4 Tf %d %d Td (x) Tj ET\n" % (x, y, x, y + 2)
    records = bytes(block) * 100
    pages = [
        (b"<< /ExtGState << /L %s /C %s >> >>" % (mask % looping, mask % chain_first),
         b"q /L gs 0 g 0 0 100 200 re f Q /C gs 0 g 100 0 100 200 re f"),
        (b"<< /Font << /F %d 0 R >> /ExtGState << /M %s >> >>" % (font, mask % many_group),
         b"/M gs 0 g " + bytes(records)),
    ]
    extra = [
        # Sets a mask whose group is itself, then paints.
        stream(GROUP + b"/Resources << /ExtGState << /L %s >> >>" % (mask % looping),
               b"/L gs 0 g 0 0 200 200 re f"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    for i in range(chain):
        following = chain_first + i + 1 if i + 1 < chain else chain_first
        extra.append(stream(GROUP + b"/Resources << /ExtGState << /C %s >> >>" % (mask % following),
                            b"/C gs 0 g 0 0 200 200 re f"))
    extra.append(stream(GROUP + b"/Resources << >>", b"0 g 0 0 200 200 re f"))
    objects = document(pages, extra)
    # The second page's content compressed: the file stays small.
    objects[5] = stream(b"/Filter /FlateDecode", zlib.compress(pages[1][1], 9))
    return objects


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_pdf(os.path.join(out_dir, "soft_mask_group.pdf"), soft_mask_group())
    write_pdf(os.path.join(out_dir, "soft_mask_group_hostile.pdf"), soft_mask_group_hostile())
    write_references(out_dir, "soft_mask_group")


if __name__ == "__main__":
    main()

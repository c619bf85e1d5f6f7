#!/usr/bin/python3
"""Makes spot_colours.pdf of this directory and its reference image.

  spot_colours.pdf
                  written here by hand, one 400 x 300 page whose colours
                  come from colour-space resources: a Separation orange
                  over CMYK at full and half tint (an exponential tint
                  transform), a DeviceN pair of inks over CMYK (a calculator
                  tint transform) at its initial full ink, an Indexed RGB
                  table, a Lab red, an axial shading in a Separation space
                  over RGB, and a line stroked in a Separation /All space

The reference spot_colours.p0.pgm is `pdftoppm -r 50 -gray`, like the other
fixtures here; app/tests/e2e/render_test.cpp also checks chosen pixels
against the RGB colours named below.

Usage: make_colour_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "fuzz"))
from make_corpus import pdf_of_objects  # noqa: E402

# Each fill is an 80 x 80 square (the last of the top row 60 wide), the
# shading a 260 x 80 band; the line runs across the page at y = 150.
CONTENT = b"""/CS0 cs 20 180 80 80 re f
/CS0 cs 0.5 scn 120 180 80 80 re f
/CS1 cs 220 180 80 80 re f
/CS2 cs 1 sc 320 180 60 80 re f
/CS3 cs 54.29 80.80 69.89 sc 20 40 80 80 re f
q 120 40 260 80 re W n /Sh0 sh Q
/CS4 CS 0.5 SCN 8 w 20 150 m 380 150 l S
"""

TINT_CMY = b"{ 0 0 }"

OBJECTS = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R "
    b"/Resources << /ColorSpace << /CS0 5 0 R "
    b"/CS1 [/DeviceN [/Cyan /Magenta] /DeviceCMYK 6 0 R] "
    b"/CS2 [/Indexed /DeviceRGB 1 <FF000000C000>] "
    b"/CS3 [/Lab << /WhitePoint [0.9642 1 0.8249] >>] "
    b"/CS4 [/Separation /All /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>] "
    b">> /Shading << /Sh0 7 0 R >> >> >>",
    b"<< /Length %d >>\nstream\n" % len(CONTENT) + CONTENT + b"endstream",
    # Orange: full tint is C 0 M 0.5 Y 1 K 0.
    b"[/Separation /Orange /DeviceCMYK "
    b"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.5 1 0] /N 1 >>]",
    b"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Length %d >>\nstream\n" % len(TINT_CMY)
    + TINT_CMY
    + b"\nendstream",
    # White at x = 120 to blue at x = 380.
    b"<< /ShadingType 2 /ColorSpace 8 0 R /Coords [120 0 380 0] "
    b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
    b"[/Separation /Blue /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>]",
]


def write_reference(out_dir, stem):
    pdf = os.path.join(out_dir, stem + ".pdf")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["pdftoppm", "-r", "50", "-gray", pdf, os.path.join(tmp, "p")], check=True)
        pages = sorted(f for f in os.listdir(tmp) if f.endswith(".pgm"))
        for index, name in enumerate(pages):
            os.replace(os.path.join(tmp, name), os.path.join(out_dir, "%s.p%d.pgm" % (stem, index)))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else HERE
    with open(os.path.join(out_dir, "spot_colours.pdf"), "wb") as f:
        f.write(pdf_of_objects(OBJECTS))
    write_reference(out_dir, "spot_colours")


if __name__ == "__main__":
    main()

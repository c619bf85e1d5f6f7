#!/usr/bin/python3
"""Makes fixtures of this directory as Ghostscript and img2pdf write them
(images, image masks and smooth shadings), inline images under each
transport filter, and their references.

  flipped_mask.pdf    ps2pdf of a PostScript `imagemask` whose image matrix
                      puts its first row at the bottom, painted under a
                      triangular clip: Ghostscript writes it as an inline
                      CCITT image mask with /Decode [1 0] placed by a matrix
                      that turns y over (as scanned pages come out of it).
                      The mask is a frame with a bar near its top edge and
                      a solid band at its bottom, so a mask drawn upside
                      down or past its clip shows
  indexed_icc.pdf     ps2pdf of two images in an Indexed space of four
                      colours over a CIE-based RGB space, which Ghostscript
                      writes as an ICC-based space: a 48 x 48 image it
                      writes inline, naming the space among the page's
                      resources, and a 96 x 96 image it writes as an XObject
  inline_filters.pdf  written by hand: six 4 x 4 inline images, grey under
                      ASCIIHex, ASCII85, RunLength, LZW and Flate, and RGB
                      under ASCII85 then Flate; image n (from 0) holds the
                      samples (16 * i + 40 * n + 8) % 256 for i = 0..15 in
                      grey, and for RGB each sample's channels i * 16,
                      255 - i * 16 and 128
  shading_types.pdf   ps2pdf of four `shfill`s, one in each 42-pixel square
                      of the 50 dpi page: a function-based shading (type 1,
                      a 2 x 2 sampled function: red, green / blue, yellow)
                      at the lower left, two free-form triangles (type 4)
                      at the lower right, a 2 x 2 lattice (type 5) at the
                      upper left and a Coons patch with a bowed top (type 6)
                      at the upper right; Ghostscript writes each as a
                      shading pattern filling the page
  thin_lines.pdf      img2pdf of a 75 dpi grey PNG, 150 x 60 pixels: black
                      rows one pixel high every third row on the left half,
                      black columns every third column on the right half;
                      at 50 dpi it is reduced by 1.5

Each page but thin_lines's gets its reference NAME.pN.pgm, `pdftoppm -r 50 -gray` like the
other fixtures here. Needs ps2pdf (Ghostscript), img2pdf, Pillow and
poppler-utils.

Usage: make_producer_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import base64
import os
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

from make_tiling_fixtures import stream, write_pdf, write_references

ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", TZ="UTC")

# 16 x 16 mask rows from the first (the bottom of the page, by the image
# matrix) up; a 1 bit paints: a solid band of three rows at the bottom, the
# frame's sides, a bar three rows under the top and the top edge.
MASK_ROWS = ["ffff", "ffff", "ffff", "8001", "8001", "8001", "8001", "8001",
             "8001", "8001", "8001", "8001", "fff1", "8001", "8001", "ffff"]

FLIPPED_MASK = """%!PS-Adobe-3.0
%%BoundingBox: 0 0 144 144
<< /PageSize [144 144] >> setpagedevice
newpath 16 16 moveto 128 16 lineto 128 72 lineto 16 128 lineto closepath clip newpath
0.1 0.1 0.5 setrgbcolor
gsave 8 8 translate 128 128 scale
16 16 true [16 0 0 16 0 0] {<""" + " ".join(MASK_ROWS) + """>} imagemask
grestore
showpage
"""


def indexed_samples(size):
    """Four quadrants of the four colours, each cut by a diagonal of the
    next one."""
    half = size // 2
    rows = []
    for y in range(size):
        row = ""
        for x in range(size):
            quadrant = (x // half) + 2 * (y // half)
            row += "%02x" % ((quadrant + (1 if (x % half) > (y % half) + 4 else 0)) % 4)
        rows.append(row)
    return "\n".join(rows)


INDEXED_ICC = """%!PS-Adobe-3.0
%%BoundingBox: 0 0 144 144
<< /PageSize [144 144] >> setpagedevice
[/Indexed [/CIEBasedABC << /DecodeLMN [{dup 0.03928 le {12.92321 div} {0.055 add 1.055 div 2.4 exp} ifelse}
  bind dup dup] /MatrixLMN [0.412457 0.212673 0.019334 0.357576 0.715152 0.119192 0.180437 0.072175 0.950304]
  /WhitePoint [0.9505 1 1.089] >>] 3 <e02020 20a040 2040c0 f0e040>] setcolorspace
gsave 8 76 translate 60 60 scale
<< /ImageType 1 /Width 48 /Height 48 /BitsPerComponent 8 /Decode [0 255]
   /ImageMatrix [48 0 0 -48 0 48] /DataSource <SMALL> >> image
grestore
gsave 76 8 translate 60 60 scale
<< /ImageType 1 /Width 96 /Height 96 /BitsPerComponent 8 /Decode [0 255]
   /ImageMatrix [96 0 0 -96 0 96] /DataSource <LARGE> >> image
grestore
showpage
"""


SHADING_TYPES = """%!PS-Adobe-3.0
%%BoundingBox: 0 0 144 144
<< /PageSize [144 144] >> setpagedevice
1.44 1.44 scale
<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [42 0 0 42 4 4]
   /Function << /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8
     /DataSource <ff0000 00c000 0000ff ffff00> >> >> shfill
<< /ShadingType 4 /ColorSpace /DeviceRGB
   /DataSource [0 54 4 1 0 0  0 96 4 0 1 0  0 96 46 0 0 1
                0 54 4 1 0 0  0 96 46 0 0 1  0 54 46 1 1 0] >> shfill
<< /ShadingType 5 /ColorSpace /DeviceRGB /VerticesPerRow 2
   /DataSource [4 54 1 0 0  46 54 0 1 0  4 96 0 0 1  46 96 1 1 1] >> shfill
<< /ShadingType 6 /ColorSpace /DeviceRGB
   /DataSource [0 54 54  54 68  54 82  54 96  68 99  82 90  96 96  96 82  96 68  96 54
                82 54  68 54  1 0 0  0 1 0  0 0 1  1 1 0] >> shfill
showpage
"""


def ps2pdf(source, path):
    with tempfile.TemporaryDirectory() as tmp:
        ps = os.path.join(tmp, "in.ps")
        with open(ps, "w") as f:
            f.write(source)
        subprocess.run(["ps2pdf", ps, path], check=True, env=ENVIRONMENT)


def lzw(data):
    """LZW that codes each byte by itself, in 9-bit codes between a clear
    code and the end code: any LZW reader takes it, early change or not,
    while fewer than 254 bytes are coded."""
    assert len(data) < 254
    value = 0
    for code in [256, *data, 257]:
        value = (value << 9) | code
    bits = 9 * (len(data) + 2)
    padding = -bits % 8
    return (value << padding).to_bytes((bits + padding) // 8, "big")


def run_length(data):
    """Literal runs of at most 128 bytes, then the end marker."""
    out = bytearray()
    for start in range(0, len(data), 128):
        chunk = data[start:start + 128]
        out += bytes([len(chunk) - 1]) + chunk
    return bytes(out + b"\x80")


def grey_samples(n):
    return bytes((16 * i + 40 * n + 8) % 256 for i in range(16))


RGB_SAMPLES = bytes(v for i in range(16) for v in (i * 16, 255 - i * 16, 128))


def inline_filters():
    images = [
        (b"/CS /G /F /AHx", grey_samples(0).hex().encode() + b">"),
        (b"/CS /G /F /A85", base64.a85encode(grey_samples(1)) + b"~>"),
        (b"/CS /G /F /RL", run_length(grey_samples(2))),
        (b"/CS /G /F /LZW", lzw(grey_samples(3))),
        (b"/CS /G /F /Fl", zlib.compress(grey_samples(4))),
        (b"/CS /RGB /F [/A85 /Fl]", base64.a85encode(zlib.compress(RGB_SAMPLES)) + b"~>"),
    ]
    # Counted in pixels of the 50 dpi reference, so that every sample
    # covers 7 x 7 whole pixels.
    content = bytearray(b"1.44 0 0 1.44 0 0 cm\n")
    for n, (entries, data) in enumerate(images):
        x = 6 + 32 * (n % 3)
        y = 60 - 48 * (n // 3)
        content += b"q 28 0 0 28 %d %d cm BI /W 4 /H 4 /BPC 8 %s ID " % (x, y, entries) + data + b" EI Q\n"
    return [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] /Contents 4 0 R /Resources << >> >>",
            stream(b"", bytes(content))]


def thin_lines(path):
    image = Image.new("L", (150, 60), 255)
    for y in range(60):
        for x in range(150):
            if (x < 75 and y % 3 == 0) or (x >= 75 and x % 3 == 0):
                image.putpixel((x, y), 0)
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "lines.png")
        image.save(png, dpi=(75, 75))
        subprocess.run(["img2pdf", "-o", path, png], check=True, env=ENVIRONMENT)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    ps2pdf(FLIPPED_MASK, os.path.join(out_dir, "flipped_mask.pdf"))
    ps2pdf(INDEXED_ICC.replace("SMALL", indexed_samples(48)).replace("LARGE", indexed_samples(96)),
           os.path.join(out_dir, "indexed_icc.pdf"))
    ps2pdf(SHADING_TYPES, os.path.join(out_dir, "shading_types.pdf"))
    write_pdf(os.path.join(out_dir, "inline_filters.pdf"), inline_filters())
    thin_lines(os.path.join(out_dir, "thin_lines.pdf"))
    for stem in ("flipped_mask", "indexed_icc", "shading_types", "inline_filters"):
        write_references(out_dir, stem)


if __name__ == "__main__":
    main()

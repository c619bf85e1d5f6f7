#!/usr/bin/python3
"""Writes res_direct.pdf: resources given in place rather than by reference.

Page 1 shows text in a Type 1 font whose dictionary is written inside the
page's /Font table, sets a graphics state and marked content whose
dictionaries are written in place too, and shows text in a Type 3 font whose
/Encoding is a reference to an encoding dictionary. Page 2 writes the same
font dictionary in place again, and a second font whose /Widths and
/FontDescriptor are direct as well.

With poppler-utils present it also writes res_direct.expected.txt, the text
pdftotext reads from it.

Usage: make_res_fixtures.py [OUTPUT_DIR]  (default: this script's directory)
"""

import os
import subprocess
import sys

HELVETICA = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
BOLD = (b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding"
        b" /FirstChar 32 /LastChar 122 /Widths [" + b" ".join([b"600"] * 91) + b"]"
        b" /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica-Bold /Flags 32"
        b" /FontBBox [-170 -228 1003 962] /ItalicAngle 0 /Ascent 718 /Descent -207"
        b" /CapHeight 718 /StemV 140 >> >>")

PAGE1 = (b"BT /F1 12 Tf 72 720 Td (Direct fonts are read by name.) Tj ET\n"
         b"/G1 gs\n"
         b"/Span /P1 BDC BT /F1 12 Tf 72 700 Td (Marked content with direct properties.) Tj ET EMC\n"
         b"BT /T3 12 Tf 72 680 Td (ABCA) Tj ET\n")
PAGE2 = (b"BT /F1 12 Tf 72 720 Td (The same dictionary on another page.) Tj ET\n"
         b"BT /F2 12 Tf 72 700 Td (Bold with direct widths.) Tj ET\n")

# A square, a triangle and a bar, under the glyph names that the referenced
# encoding gives codes 65 to 67.
GLYPHS = {
    b"H": b"750 0 0 0 700 700 d1 0 0 700 700 re f",
    b"i": b"750 0 0 0 700 700 d1 0 0 m 700 0 l 350 700 l f",
    b"exclam": b"750 0 0 0 700 200 d1 0 0 700 200 re f",
}


def stream(data, extra=b""):
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


def build():
    objects = {}
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"
    resources1 = (b"<< /Font << /F1 " + HELVETICA + b" /T3 7 0 R >>"
                  b" /ExtGState << /G1 << /Type /ExtGState /LW 1 /Tc 0 >> >>"
                  b" /Properties << /P1 << /MCID 0 /ActualText (Marked content with direct properties.) >> >> >>")
    objects[3] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources "
                  + resources1 + b" >>")
    objects[4] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R"
                  b" /Resources << /Font << /F1 " + HELVETICA + b" /F2 " + BOLD + b" >> >> >>")
    objects[5] = stream(PAGE1)
    objects[6] = stream(PAGE2)
    objects[7] = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0]"
                  b" /CharProcs 8 0 R /Encoding 9 0 R /FirstChar 65 /LastChar 67 /Widths [750 750 750] >>")
    objects[8] = b"<< " + b" ".join(b"/%s %d 0 R" % (name, 10 + i) for i, name in enumerate(GLYPHS)) + b" >>"
    objects[9] = b"<< /Type /Encoding /Differences [65 /H /i /exclam] >>"
    for i, data in enumerate(GLYPHS.values()):
        objects[10 + i] = stream(data)

    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for number in range(1, count):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
    return bytes(out)


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(directory, "res_direct.pdf")
    with open(path, "wb") as f:
        f.write(build())
    try:
        text = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], check=True, capture_output=True).stdout
    except FileNotFoundError:
        return
    with open(os.path.join(directory, "res_direct.expected.txt"), "wb") as f:
        f.write(text)


if __name__ == "__main__":
    main()

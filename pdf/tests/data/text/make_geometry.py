#!/usr/bin/env python3
"""Writes dup_offpage.pdf into the directory given (default: this one).

One page whose heading is drawn twice, the second copy 0.3 pt to the right
(bold by overprinting), whose running footer is painted twice at the same
place, and which carries text wholly outside its crop box: above the page
and far off to the left. Helvetica, not embedded.
"""
import os
import sys


def text(x, y, size, words):
    return f"BT /F1 {size} Tf {x} {y} Td ({words}) Tj ET\n"


def page_content():
    out = ""
    out += text(72, 700, 18, "Overprinted heading")
    out += text(72.3, 700, 18, "Overprinted heading")
    out += text(72, 660, 11, "The body line is drawn once and reads as usual.")
    out += text(72, 640, 11, "A second body line follows the first one.")
    out += text(72, 800, 11, "Above the page this line is hidden.")
    out += text(-400, 500, 11, "Far to the left nothing shows.")
    out += text(72, 60, 9, "Running footer page one")
    out += text(72, 60, 9, "Running footer page one")
    return out


def build_pdf(content):
    data = content.encode("latin-1")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [0 0 612 792]"
        b" /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    pdf = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        pdf += b"%010d 00000 n \n" % offset
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(pdf)


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(directory, "dup_offpage.pdf"), "wb") as f:
        f.write(build_pdf(page_content()))


if __name__ == "__main__":
    main()

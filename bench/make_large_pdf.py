#!/usr/bin/env python3
"""Writes a large text PDF (many pages, one shared font, compressed content
streams) for the PDF parsing benchmark, then lets qpdf rewrite it the way
real producers lay files out. Usage: make_large_pdf.py OUT.pdf [PAGES]"""
import os
import shutil
import subprocess
import sys
import zlib

WORDS = ("extraction keeps reading order and tables intact for search indexes "
         "data pipelines and language models across many kinds of documents").split()


def page_text(page):
    lines = []
    for line in range(48):
        words = [WORDS[(page * 7 + line * 3 + k) % len(WORDS)] for k in range(11)]
        lines.append("(%s) Tj T*" % " ".join(words))
    return ("BT /F1 10 Tf 12 TL 72 740 Td\n" + "\n".join(lines) + "\nET\n").encode()


def build(pages):
    objects = {}
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[3] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    kids = []
    for i in range(pages):
        page_id = 4 + 2 * i
        content_id = page_id + 1
        kids.append("%d 0 R" % page_id)
        objects[page_id] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                            "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content_id).encode()
        data = zlib.compress(page_text(i))
        objects[content_id] = (b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data)) + data + b"\nendstream"
    objects[2] = ("<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, " ".join(kids))).encode()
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
    target = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    raw = target + ".raw"
    with open(raw, "wb") as f:
        f.write(build(pages))
    if shutil.which("qpdf"):
        subprocess.run(["qpdf", "--object-streams=disable", raw, target], check=True)
        os.remove(raw)
    else:
        os.replace(raw, target)


if __name__ == "__main__":
    main()

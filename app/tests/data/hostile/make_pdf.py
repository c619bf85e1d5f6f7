#!/usr/bin/env python3
"""Writes the hostile PDF files of app/tests/data/hostile/pdf/.

Each file is small but asks for a great deal of work or memory:

- form_fanout_3p.pdf, form_fanout_10p.pdf: Form XObjects that each draw the
  next level 32 times, five levels deep, under every page: 32^5 runs of the
  innermost form per page, each showing a line of text.
- form_fanout_annots.pdf: the same fan-out drawn by the appearance streams of
  a page's annotations instead of its content.
- font_flate_bomb.pdf: an embedded font program that inflates to 512 MiB of
  zeros, used by the text of every page.
- content_flate_bomb.pdf: a page whose content inflates to 300 MB: a line of
  text, then white space past the decompressed size limit, then more text.
- content_many_operators.pdf: a page of text followed by millions of short
  operators (q Q, BT ET, cm, re), which compresses far better than 100:1.

Standard library only and deterministic: running it again gives the same
bytes.
"""

import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pdf")


class Pdf:
    """A PDF written object by object, with a cross-reference table."""

    def __init__(self):
        self.out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        self.offsets = {}

    def obj(self, number, body):
        self.offsets[number] = len(self.out)
        self.out += b"%d 0 obj\n" % number + body.encode("latin-1") + b"\nendobj\n"

    def stream(self, number, data, extra=""):
        if isinstance(data, str):
            data = data.encode("latin-1")
        self.offsets[number] = len(self.out)
        self.out += b"%d 0 obj\n<< /Length %d %s >>\nstream\n" % (number, len(data), extra.encode("latin-1"))
        self.out += data + b"\nendstream\nendobj\n"

    def finish(self):
        at = len(self.out)
        size = max(self.offsets) + 1
        self.out += b"xref\n0 %d\n0000000000 65535 f \n" % size
        for n in range(1, size):
            if n in self.offsets:
                self.out += b"%010d 00000 n \n" % self.offsets[n]
            else:
                self.out += b"0000000000 00001 f \n"
        self.out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, at)
        return bytes(self.out)


def deflate_repeated(head, unit, count, tail=b""):
    """zlib data of head + unit * count + tail, compressed piece by piece."""
    compressor = zlib.compressobj(9)
    parts = [compressor.compress(head)]
    piece = unit * max(1, (1 << 20) // len(unit))
    whole, rest = divmod(count * len(unit), len(piece))
    for _ in range(whole):
        parts.append(compressor.compress(piece))
    parts.append(compressor.compress(piece[:rest]))
    parts.append(compressor.compress(tail))
    parts.append(compressor.flush())
    return b"".join(parts)


def pages_object(pdf, first_page, count):
    kids = " ".join("%d 0 R" % (first_page + i) for i in range(count))
    pdf.obj(1, "<< /Type /Catalog /Pages 2 0 R >>")
    pdf.obj(2, "<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, count))


FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"

LEVELS = 5
FAN_OUT = 32


def fanout_forms(pdf, first):
    """Objects first .. first + LEVELS: form first draws form first + 1
    FAN_OUT times, and so on; the last shows a line of text. Object
    first + LEVELS + 1 is the font."""
    font = first + LEVELS + 1
    for level in range(LEVELS):
        number = first + level
        # Each copy is moved a little, so that no two lines of text meet.
        step = 0.5 ** (level * 5)
        draws = " ".join("q 1 0 0 1 %g %g cm /X Do Q" % (j * step, -j * step * 20) for j in range(FAN_OUT))
        pdf.stream(number, draws,
                   "/Type /XObject /Subtype /Form /BBox [0 0 600 800] "
                   "/Resources << /XObject << /X %d 0 R >> >>" % (number + 1))
    pdf.stream(first + LEVELS, "BT /F1 10 Tf 72 700 Td (Fan-out line of text) Tj ET",
               "/Type /XObject /Subtype /Form /BBox [0 0 600 800] "
               "/Resources << /Font << /F1 %d 0 R >> >>" % font)
    pdf.obj(font, FONT)


def form_fanout(pages):
    pdf = Pdf()
    first_page = 3
    forms = first_page + 2 * pages
    pages_object(pdf, first_page, pages)
    for i in range(pages):
        page = first_page + i
        contents = first_page + pages + i
        pdf.obj(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                      "/Resources << /XObject << /X0 %d 0 R >> /Font << /F1 %d 0 R >> >> >>"
                % (contents, forms, forms + LEVELS + 1))
        pdf.stream(contents, "BT /F1 12 Tf 72 760 Td (Page %d before the forms) Tj ET /X0 Do" % (i + 1))
    fanout_forms(pdf, forms)
    return pdf.finish()


def form_fanout_annotations():
    pdf = Pdf()
    pages_object(pdf, 3, 1)
    annots = list(range(5, 9))
    forms = 10
    pdf.obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [%s] "
               "/Resources << /Font << /F1 %d 0 R >> >> >>"
            % (" ".join("%d 0 R" % a for a in annots), forms + LEVELS + 1))
    pdf.stream(4, "BT /F1 12 Tf 72 760 Td (Page with annotations) Tj ET")
    for a in annots:
        pdf.obj(a, "<< /Type /Annot /Subtype /FreeText /Rect [0 0 600 800] /AP << /N 9 0 R >> >>")
    pdf.stream(9, "/X0 Do", "/Type /XObject /Subtype /Form /BBox [0 0 600 800] "
                            "/Resources << /XObject << /X0 %d 0 R >> >>" % forms)
    fanout_forms(pdf, forms)
    return pdf.finish()


def font_flate_bomb():
    pdf = Pdf()
    pages = 4
    pages_object(pdf, 3, pages)
    font, descriptor, program = 3 + 2 * pages, 4 + 2 * pages, 5 + 2 * pages
    for i in range(pages):
        pdf.obj(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       "/Resources << /Font << /F1 %d 0 R >> >> >>" % (3 + pages + i, font))
        pdf.stream(3 + pages + i, "BT /F1 12 Tf 72 700 Td (Text in a bombed font, page %d) Tj ET" % (i + 1))
    pdf.obj(font, "<< /Type /Font /Subtype /TrueType /BaseFont /Bomb /FirstChar 32 /LastChar 126 "
                  "/Encoding /WinAnsiEncoding /FontDescriptor %d 0 R >>" % descriptor)
    pdf.obj(descriptor, "<< /Type /FontDescriptor /FontName /Bomb /Flags 32 /FontBBox [0 0 1000 1000] "
                        "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 "
                        "/FontFile2 %d 0 R >>" % program)
    pdf.stream(program, deflate_repeated(b"", b"\0", 512 << 20), "/Filter /FlateDecode")
    return pdf.finish()


def content_flate_bomb():
    pdf = Pdf()
    pages_object(pdf, 3, 1)
    pdf.obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> >>")
    head = b"BT /F1 12 Tf 72 700 Td (Text before the cut) Tj ET\n"
    tail = b"\nBT /F1 12 Tf 72 600 Td (Text past the cut) Tj ET\n"
    pdf.stream(4, deflate_repeated(head, b" ", 300_000_000, tail), "/Filter /FlateDecode")
    pdf.obj(5, FONT)
    return pdf.finish()


def content_many_operators():
    pdf = Pdf()
    pages_object(pdf, 3, 1)
    pdf.obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> >>")
    head = b"BT /F1 12 Tf 72 700 Td (Words before the operators) Tj ET\n"
    tail = b"\nBT /F1 12 Tf 72 600 Td (Words after the operators) Tj ET\n"
    unit = b"q Q BT ET 1 0 0 1 0 0 cm 0 0 1 1 re n "
    pdf.stream(4, deflate_repeated(head, unit, 1_000_000, tail), "/Filter /FlateDecode")
    pdf.obj(5, FONT)
    return pdf.finish()


FILES = {
    "form_fanout_3p.pdf": lambda: form_fanout(3),
    "form_fanout_10p.pdf": lambda: form_fanout(10),
    "form_fanout_annots.pdf": form_fanout_annotations,
    "font_flate_bomb.pdf": font_flate_bomb,
    "content_flate_bomb.pdf": content_flate_bomb,
    "content_many_operators.pdf": content_many_operators,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in FILES.items():
        data = make()
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes small hostile PDFs that ask the content interpreter for far more
work or memory than any real page needs, for checking by hand that a page
run stays bounded (time and peak memory under `/usr/bin/time -v`).

  fanout.pdf   a form drawing a form ten times, eight levels deep, whose
               leaf shows a 2,000-byte string: 10^8 strings without a
               shared page budget
  shared.pdf   100 pages whose contents are the same 25 streams of 10 MB
               decoded each
  shared_one.pdf 100 pages each naming one of 25 such streams
  spans.pdf    a one-glyph string shown 10^6 times through forms
  clips.pdf    a form, run 10^5 times, that clips to a path of some 50,000
               points and fills a rectangle under the clip
  polygons.pdf a form, run 10^5 times, that fills a path of some 50,000
               points
  operators.pdf a page of some 100,000,000 one-byte operators, through forms
  spacing.pdf  huge character spacing, scaling and text matrices, 10^4 times
  inline_images.pdf inline images claiming 10^6 x 10^6 pixels, 10^4 times
  dashes.pdf   strokes under a 1,000-entry dash array, 10^5 times

The unit tests build their own small versions of these; this script only
makes the full-size ones, which are not committed.

Usage: make_hostile_pdfs.py OUTPUT_DIR [NAME...]
"""

import os
import sys
import zlib


class Pdf:
    def __init__(self):
        self.objects = []
        self.font = self.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def stream(self, data, extra="", compress=True):
        if compress:
            data = zlib.compress(data, 9)
            extra += " /Filter /FlateDecode"
        return self.add(b"<< /Length %d %s >>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream")

    def write(self, path, pages):
        """pages: list of (content refs, resources text)."""
        font = self.font
        kids_at = len(self.objects) + 1
        page_refs = []
        pages_ref = kids_at + len(pages)
        for contents, resources in pages:
            array = " ".join("%d 0 R" % c for c in contents)
            page_refs.append(self.add(
                ("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents [%s] "
                 "/Resources << /Font << /F1 %d 0 R >> %s >> >>" % (pages_ref, array, font, resources)).encode()))
        assert self.add(("<< /Type /Pages /Kids [%s] /Count %d >>" % (
            " ".join("%d 0 R" % p for p in page_refs), len(page_refs))).encode()) == pages_ref
        catalog = self.add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_ref)
        out = bytearray(b"%PDF-1.7\n")
        offsets = []
        for number, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for offset in offsets:
            out += b"%010d 00000 n \n" % offset
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, catalog, xref)
        with open(path, "wb") as f:
            f.write(out)


def fan_out(pdf, leaf, levels, draws=10):
    """A chain of forms, each drawing the one below `draws` times."""
    top = leaf
    for _ in range(levels):
        top = pdf.stream(b" ".join([b"/N Do"] * draws),
                         "/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                         "/Resources << /Font << /F1 %d 0 R >> /XObject << /N %d 0 R >> >>" % (pdf.font, top))
    return top


def form(pdf, content):
    return pdf.stream(content, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                      "/Resources << /Font << /F1 %d 0 R >> >>" % pdf.font)


def write_fanned(path, content, levels):
    """One page drawing a form `levels` deep over a leaf form of `content`."""
    pdf = Pdf()
    top = fan_out(pdf, form(pdf, content), levels)
    pdf.write(path, [([pdf.stream(b"/T Do")], "/XObject << /T %d 0 R >>" % top)])


def curve_path(curves):
    parts = [b"10 10 m"]
    for i in range(curves):
        x = 10 + (i % 500)
        y = 10 + (i // 500) * 3
        parts.append(b"%d %d %d %d %d %d c" % (x, y + 300, x + 1, y - 300, x + 1, y))
    parts.append(b"h")
    return b" ".join(parts)


def make_fanout(path):
    write_fanned(path, b"BT /F1 1 Tf (" + b"x" * 2000 + b") Tj ET", 8)


def shared_streams(pdf):
    """25 content streams of 10 MB: twenty lines of text, then comments."""
    line = b"BT /F1 10 Tf 72 700 Td (shared content line) Tj ET\n"
    padding = b"% " + b"p" * 1000 + b"\n"
    body = line * 20 + padding * ((10_000_000 - len(line) * 20) // len(padding))
    return [pdf.stream(b"%% stream %d\n" % i + body) for i in range(25)]


def make_shared(path):
    pdf = Pdf()
    streams = shared_streams(pdf)
    pdf.write(path, [(streams, "") for i in range(100)])


def make_shared_one(path):
    """100 pages, each naming one of 25 shared 10 MB content streams."""
    pdf = Pdf()
    streams = shared_streams(pdf)
    pdf.write(path, [([streams[i % 25]], "") for i in range(100)])


def make_spans(path):
    """A one-glyph string shown 10^6 times through six levels of forms."""
    write_fanned(path, b"BT /F1 1 Tf 1 0 0 1 0 0 Tm (a) Tj ET", 6)


def make_clips(path):
    write_fanned(path, b"q " + curve_path(200) + b" W n 0 0 10 10 re f Q", 5)


def make_polygons(path):
    write_fanned(path, curve_path(200) + b" f", 5)


def make_operators(path):
    write_fanned(path, b"q Q " * 50_000 + b"BT /F1 1 Tf (x) Tj ET", 3)


def make_spacing(path):
    """Huge character spacing, scaling and text matrices on many strings."""
    write_fanned(path, b"BT /F1 10 Tf 1e9 Tc 1e9 Tz (abcdefghij) Tj 1e15 0 0 1e15 1e15 -1e15 Tm (abcdefghij) Tj "
                       b"1e-9 Tc -1e9 Tw 0 Tz ( a b c d ) Tj ET", 4)


def make_inline_images(path):
    """Inline images claiming huge dimensions, with little data."""
    write_fanned(path, b"q 100 0 0 100 0 0 cm BI /W 1000000 /H 1000000 /BPC 8 /CS /RGB /F /AHx ID 00ff00> EI Q "
                       b"BT /F1 1 Tf (x) Tj ET", 4)


def make_dashes(path):
    """Strokes under a dash array of 1,000 entries, 10^5 times."""
    dash = b"[" + b" ".join([b"1"] * 1000) + b"] 0 d"
    write_fanned(path, dash + b" 0 0 m 100 100 l S", 5)


MAKERS = {
    "fanout": make_fanout,
    "shared": make_shared,
    "shared_one": make_shared_one,
    "spans": make_spans,
    "clips": make_clips,
    "polygons": make_polygons,
    "operators": make_operators,
    "spacing": make_spacing,
    "inline_images": make_inline_images,
    "dashes": make_dashes,
}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name in sys.argv[2:] or MAKERS:
        MAKERS[name](os.path.join(out, name + ".pdf"))


if __name__ == "__main__":
    main()

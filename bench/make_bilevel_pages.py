#!/usr/bin/python3
"""Writes a letter-size text page at 300 dpi as JBIG2, and PDFs of it and
of the committed Group 4 page, for the bi-level decoder benchmarks.

usage: make_bilevel_pages.py OUTDIR

OUTDIR receives
  page.pbm                     the page (2550 x 3300, 1 = black)
  page_generic.jb2, .pdf       one template-0 generic region with typical
                               prediction covering the page
  page_text.jb2, page_text.globals, page_text.pdf
                               a symbol dictionary of the page's connected
                               components (exact duplicates merged) in the
                               globals, one text region placing them, and a
                               generic region for the components too large
                               to be symbols
  page_g4.pdf                  the committed Group 4 stream
                               image/tests/data/ccitt/tasn1_p15_300dpi.g4 (an
                               other page of the same manual) as the image
                               of a one-page PDF
  blank.pdf                    a one-page PDF with no image, to time a PDF
                               reader's start-up
Each PDF is decoded with pdfimages and must give the page back. Takes about
a minute; not run in CI.
"""

import os
import subprocess
import sys
import tempfile
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "image", "tests", "tools"))

import jbig2_encoder as J  # noqa: E402

MANUAL = "/usr/share/doc/libtasn1-doc/libtasn1.pdf"
PAGE_NUMBER = 17  # the page of the manual with the most ink
WIDTH, HEIGHT = 2550, 3300
# Components larger than this (in either direction) go into the generic
# region instead of the dictionary.
MAX_SYMBOL = 120
G4_PAGE = os.path.join(HERE, "..", "image", "tests", "data", "ccitt",
                       "tasn1_p15_300dpi.g4")
# CRC-32 of the Group 4 page as one byte per pixel, 0x00 black and 0xFF
# white (image/tests/data/ccitt/expected.txt).
G4_PAGE_CRC = 0x9840FCDD


def render_page():
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "p")
        subprocess.run(["pdftoppm", "-r", "300", "-mono", "-f",
                        str(PAGE_NUMBER), "-l", str(PAGE_NUMBER), MANUAL,
                        root], check=True)
        name = [f for f in os.listdir(tmp) if f.endswith(".pbm")][0]
        with open(os.path.join(tmp, name), "rb") as f:
            page = J.read_pbm(f.read())
    if page.shape != (HEIGHT, WIDTH):
        raise SystemExit("unexpected page size %r" % (page.shape,))
    return page


def generic_stream(page):
    data = J.segment(0, J.PAGE_INFORMATION, J.page_information(WIDTH, HEIGHT))
    data += J.segment(1, J.IMMEDIATE_LOSSLESS_GENERIC_REGION,
                      J.generic_region_data(page, template=0, tpgdon=True))
    return data


def text_streams(page):
    components = J.connected_components(page)
    small = [c for c in components
             if c[2].shape[0] <= MAX_SYMBOL and c[2].shape[1] <= MAX_SYMBOL]
    large = [c for c in components
             if not (c[2].shape[0] <= MAX_SYMBOL
                     and c[2].shape[1] <= MAX_SYMBOL)]
    seen = {}
    for _, _, comp in small:
        seen.setdefault((comp.shape, comp.tobytes()), comp)
    symbols = list(seen.values())
    sd, order = J.symbol_dictionary_data(symbols)
    ordered = [symbols[i] for i in order]
    ids = {(s.shape, s.tobytes()): k for k, s in enumerate(ordered)}
    # Bottom-left corner with 4-pixel strips: glyphs on one baseline share
    # their strip.
    strips = 4
    instances = []
    for x, y, comp in small:
        instances.append(J.Instance(ids[(comp.shape, comp.tobytes())], x,
                                    y + comp.shape[0] - 1))
    instances.sort(key=lambda i: (i.t // strips, i.s))
    globals_data = J.segment(1, J.SYMBOL_DICTIONARY, sd)
    data = J.segment(2, J.PAGE_INFORMATION, J.page_information(WIDTH, HEIGHT))
    data += J.segment(3, J.IMMEDIATE_TEXT_REGION, J.text_region_data(
        WIDTH, HEIGHT, ordered, instances, strips=strips, refcorner=0), [1])
    if large:
        rest = np.zeros_like(page)
        for x, y, comp in large:
            J.paste(rest, comp, x, y)
        ys, xs = np.nonzero(rest)
        x0, x1, y0, y1 = xs.min(), xs.max() + 1, ys.min(), ys.max() + 1
        data += J.segment(4, J.IMMEDIATE_LOSSLESS_GENERIC_REGION,
                          J.generic_region_data(rest[y0:y1, x0:x1],
                                                x=int(x0), y=int(y0)))
    return data, globals_data, len(symbols), len(instances), len(large)


def write_pdf(path, objects):
    """Writes a PDF of the given objects (bodies of objects 1, 2, ...; the
    first is the catalog) with its cross-reference table."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def stream(dictionary, data):
    return (b"<< %s /Length %d >>\nstream\n" % (dictionary, len(data))
            + data + b"\nendstream")


def g4_pdf(path, width, height, data):
    """A one-page PDF whose only image is the Group 4 stream, white coded
    as 0 (BlackIs1 false)."""
    content = b"q %d 0 0 %d 0 0 cm /Im0 Do Q" % (width, height)
    write_pdf(path, [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] "
        b"/Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>"
        % (width, height),
        stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d "
               b"/BitsPerComponent 1 /ColorSpace /DeviceGray "
               b"/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns %d "
               b"/Rows %d /BlackIs1 false >>"
               % (width, height, width, height), data),
        stream(b"", content),
    ])


def blank_pdf(path):
    write_pdf(path, [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    ])


def check_g4(pdf_path):
    got = J.pdfimages_bitmap(pdf_path)
    if got is None or got.shape != (HEIGHT, WIDTH):
        raise SystemExit("%s: pdfimages gives no page" % pdf_path)
    pixels = ((1 - got) * 0xFF).astype(np.uint8).tobytes()
    if zlib.crc32(pixels) != G4_PAGE_CRC:
        raise SystemExit("%s: pdfimages does not give the page back"
                         % pdf_path)


def check(pdf_path, page):
    got = J.pdfimages_bitmap(pdf_path)
    if got is None or got.shape != page.shape or (got != page).any():
        raise SystemExit("%s: pdfimages does not give the page back"
                         % pdf_path)


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    with open(G4_PAGE, "rb") as f:
        pdf = os.path.join(out, "page_g4.pdf")
        g4_pdf(pdf, WIDTH, HEIGHT, f.read())
    check_g4(pdf)
    blank_pdf(os.path.join(out, "blank.pdf"))
    page = render_page()
    with open(os.path.join(out, "page.pbm"), "wb") as f:
        f.write(J.pbm_bytes(page))

    generic = generic_stream(page)
    with open(os.path.join(out, "page_generic.jb2"), "wb") as f:
        f.write(generic)
    pdf = os.path.join(out, "page_generic.pdf")
    J.jbig2_pdf(pdf, WIDTH, HEIGHT, generic)
    check(pdf, page)
    print("page_generic.jb2: %d bytes" % len(generic))

    text, globals_data, nsyms, ninst, nlarge = text_streams(page)
    with open(os.path.join(out, "page_text.jb2"), "wb") as f:
        f.write(text)
    with open(os.path.join(out, "page_text.globals"), "wb") as f:
        f.write(globals_data)
    pdf = os.path.join(out, "page_text.pdf")
    J.jbig2_pdf(pdf, WIDTH, HEIGHT, text, globals_data)
    check(pdf, page)
    print("page_text.jb2: %d bytes, globals %d bytes; %d symbols, "
          "%d instances, %d components in the generic region"
          % (len(text), len(globals_data), nsyms, ninst, nlarge))


if __name__ == "__main__":
    main(sys.argv)

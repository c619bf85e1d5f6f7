#!/usr/bin/python3
"""Writes a letter-size text page at 300 dpi as JBIG2 for the bi-level
decoder benchmarks.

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
Each PDF is decoded with pdfimages and must give the page back. Takes about
a minute; not run in CI.
"""

import os
import subprocess
import sys
import tempfile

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

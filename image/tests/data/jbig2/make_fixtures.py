#!/usr/bin/python3
"""Builds the JBIG2 test files of this directory.

usage: make_fixtures.py [NAME...]

For every case it writes NAME.jb2 (the page data: segments only, embedded
organisation), NAME.globals when the case has a globals stream, and NAME.pbm
(binary PBM of the expected page, 1 = black). A case is written only when
pdfimages, run on a one-page PDF that wraps it, decodes it back to exactly
the expected page; otherwise the script stops with an error. It also writes
three of those PDFs, with their expected CRCs, into
pdf/tests/data/bilevel.

Source bitmaps: seeded random shapes, crops of a page of the libtasn1
manual rendered by `pdftoppm -r 75 -mono`, its connected components as
symbols, an ordered-dither halftone of a gradient, and the Group 4 strip of
a TIFF written by `ppm2tiff -c g4`.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "image", "tests", "tools"))

import jbig2_encoder as J  # noqa: E402

MANUAL = "/usr/share/doc/libtasn1-doc/libtasn1.pdf"
BILEVEL = os.path.join(ROOT, "pdf", "tests", "data", "bilevel")

# Cases whose PDF goes into pdf/tests/data/bilevel, with the file name.
PDF_FIXTURES = {
    "generic_t0": "jbig2_generic.pdf",
    "text_globals": "jbig2_text_globals.pdf",
    "halftone_3planes": "jbig2_halftone.pdf",
}

_page_cache = {}


def manual_page(number):
    """Page `number` of the manual at 75 dpi, 1 = black."""
    if number not in _page_cache:
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "p")
            subprocess.run(["pdftoppm", "-r", "75", "-mono", "-f",
                            str(number), "-l", str(number), MANUAL, root],
                           check=True)
            name = [f for f in os.listdir(tmp) if f.endswith(".pbm")][0]
            with open(os.path.join(tmp, name), "rb") as f:
                _page_cache[number] = J.read_pbm(f.read())
    return _page_cache[number]


def text_crop(top, left, height, width, page=5):
    return manual_page(page)[top:top + height, left:left + width].copy()


def random_shapes(width, height, seed, count=14):
    """Rectangles and discs XORed together: many rows repeat."""
    rng = np.random.default_rng(seed)
    bitmap = np.zeros((height, width), dtype=np.uint8)
    yy, xx = np.mgrid[0:height, 0:width]
    for k in range(count):
        x, y = rng.integers(0, width), rng.integers(0, height)
        if k % 2:
            w, h = rng.integers(3, width // 3), rng.integers(2, height // 3)
            bitmap[y:y + h, x:x + w] ^= 1
        else:
            r = rng.integers(3, min(width, height) // 4)
            bitmap ^= ((xx - x) ** 2 + (yy - y) ** 2 <= r * r).astype(
                np.uint8)
    return bitmap


class Page:
    """Segments of one page in the embedded organisation, numbered in order
    of addition from `first`."""

    def __init__(self, width, height, first=0, default_pixel=0,
                 op_overridden=False):
        self.next = first
        self.data = b""
        self.add(J.PAGE_INFORMATION, J.page_information(
            width, height, default_pixel, op_overridden=op_overridden))

    def add(self, seg_type, data, referred=()):
        number = self.next
        self.data += J.segment(number, seg_type, data, referred)
        self.next += 1
        return number


class Case:
    def __init__(self, page_data, expected, globals_data=None):
        self.page_data = page_data
        self.expected = expected
        self.globals_data = globals_data


# ------------------------------------------------------------ generic cases

def generic_case(bitmap, template, at=None, tpgdon=False, end_of_page=False):
    h, w = bitmap.shape
    page = Page(w, h)
    page.add(J.IMMEDIATE_LOSSLESS_GENERIC_REGION, J.generic_region_data(
        bitmap, template=template, at=at, tpgdon=tpgdon))
    if end_of_page:
        page.add(J.END_OF_PAGE, b"")
    return Case(page.data, bitmap)


def regions_case(width, height, regions, default_pixel=0):
    """Generic regions placed at offsets, each with its operator."""
    page = Page(width, height, default_pixel=default_pixel,
                op_overridden=True)
    expected = np.full((height, width), default_pixel, dtype=np.uint8)
    for bitmap, x, y, op, template in regions:
        page.add(J.IMMEDIATE_GENERIC_REGION, J.generic_region_data(
            bitmap, x=x, y=y, op=op, template=template))
        J.paste(expected, bitmap, x, y, op)
    return Case(page.data, expected)


def g4_strip(bitmap):
    """The Group 4 data of the one strip of a TIFF made by ppm2tiff."""
    with tempfile.TemporaryDirectory() as tmp:
        pbm = os.path.join(tmp, "in.pbm")
        tif = os.path.join(tmp, "out.tif")
        with open(pbm, "wb") as f:
            f.write(J.pbm_bytes(bitmap))
        subprocess.run(["ppm2tiff", "-c", "g4", "-r", "1000000", pbm, tif],
                       check=True)
        with open(tif, "rb") as f:
            data = f.read()
    order = "<" if data[:2] == b"II" else ">"
    (ifd,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[ifd:ifd + 2])
    tags = {}
    for k in range(count):
        entry = data[ifd + 2 + 12 * k:ifd + 14 + 12 * k]
        tag, kind, n = struct.unpack(order + "HHI", entry[:8])
        if n != 1:
            continue
        if kind == 3:
            (value,) = struct.unpack(order + "H", entry[8:10])
        else:
            (value,) = struct.unpack(order + "I", entry[8:12])
        tags[tag] = value
    if tags.get(259) != 4:
        raise RuntimeError("TIFF is not Group 4 coded")
    # 0 bits must be white (the white runs of T.6) ...
    if tags.get(262, 0) != 0:
        raise RuntimeError("TIFF is not min-is-white")
    strip = data[tags[273]:tags[273] + tags[279]]
    # ... and the first pixel the most significant bit.
    if tags.get(266, 1) == 2:
        strip = bytes(int("{:08b}".format(b)[::-1], 2) for b in strip)
    return strip


def mmr_case(bitmap):
    h, w = bitmap.shape
    page = Page(w, h)
    page.add(J.IMMEDIATE_LOSSLESS_GENERIC_REGION,
             J.mmr_generic_region_data(w, h, g4_strip(bitmap)))
    return Case(page.data, bitmap)


def generic_cases():
    crop_a = text_crop(80, 80, 90, 280)
    crop_b = text_crop(230, 90, 80, 240)
    shapes = random_shapes(160, 96, seed=7)
    return {
        # End of page is the last segment of one case: decoders skip it.
        "generic_t0": generic_case(crop_a, 0, end_of_page=True),
        "generic_t1": generic_case(crop_a, 1),
        "generic_t2": generic_case(crop_b, 2),
        "generic_t3": generic_case(crop_b, 3),
        "generic_t0_tpgdon": generic_case(shapes, 0, tpgdon=True),
        "generic_t2_tpgdon": generic_case(shapes, 2, tpgdon=True),
        "generic_t0_at_moved": generic_case(
            crop_b, 0, at=[(-5, -1), (4, -3), (-1, -4), (-7, 0)]),
        "generic_t1_at_moved": generic_case(crop_a, 1, at=[(-3, -2)]),
        "generic_offset_or_xor": regions_case(200, 120, [
            (random_shapes(120, 70, seed=11), 10, 8, J.OP_OR, 0),
            (random_shapes(110, 80, seed=12), 70, 35, J.OP_XOR, 1)]),
        "generic_and_xnor_replace": regions_case(180, 110, [
            (random_shapes(180, 110, seed=13), 0, 0, J.OP_OR, 2),
            # pdfimages leaves the last page byte alone when an AND region
            # ends on a byte boundary of the page; this one ends inside one.
            (random_shapes(101, 60, seed=14), 20, 10, J.OP_AND, 0),
            (random_shapes(90, 70, seed=15), 80, 30, J.OP_XNOR, 3),
            (random_shapes(50, 40, seed=16), 5, 65, J.OP_REPLACE, 0)]),
        # Default pixel black; a region partly outside the page (x < 0).
        "generic_default_black": regions_case(150, 90, [
            (random_shapes(100, 60, seed=17), -12, 20, J.OP_XOR, 0),
            (random_shapes(80, 50, seed=18), 60, 30, J.OP_AND, 3)],
            default_pixel=1),
        # Shapes, not text: pdfimages' MMR path misreads a row that codes
        # two pass modes in a row (the bottom of a line of text), though
        # its CCITT filter reads the same Group 4 data right.
        "generic_mmr": mmr_case(random_shapes(240, 140, seed=21, count=24)),
    }


# ---------------------------------------------------------------- checking

def check(name, case, pdf_path):
    h, w = case.expected.shape
    obj = J.jbig2_pdf(pdf_path, w, h, case.page_data, case.globals_data)
    got = J.pdfimages_bitmap(pdf_path)
    if got is None or got.shape != case.expected.shape:
        raise SystemExit("%s: pdfimages gave no page of %dx%d" % (name, w, h))
    wrong = int((got != case.expected).sum())
    if wrong:
        raise SystemExit("%s: pdfimages differs in %d pixels" % (name, wrong))
    return obj


def crc_of_pixels(bitmap):
    """CRC-32 of the page as one byte per pixel, 0x00 black, 0xFF white."""
    return zlib.crc32(np.where(bitmap == 1, 0, 255).astype(
        np.uint8).tobytes())


def all_cases():
    cases = {}
    for make in CASE_GROUPS:
        cases.update(make())
    return cases


CASE_GROUPS = [generic_cases]


def main(argv):
    cases = all_cases()
    names = argv[1:] or list(cases)
    expected_lines = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            case = cases[name]
            pdf_path = os.path.join(tmp, name + ".pdf")
            obj = check(name, case, pdf_path)
            with open(os.path.join(HERE, name + ".jb2"), "wb") as f:
                f.write(case.page_data)
            if case.globals_data is not None:
                with open(os.path.join(HERE, name + ".globals"), "wb") as f:
                    f.write(case.globals_data)
            with open(os.path.join(HERE, name + ".pbm"), "wb") as f:
                f.write(J.pbm_bytes(case.expected))
            if name in PDF_FIXTURES:
                target = PDF_FIXTURES[name]
                os.makedirs(BILEVEL, exist_ok=True)
                with open(pdf_path, "rb") as src, open(
                        os.path.join(BILEVEL, target), "wb") as dst:
                    dst.write(src.read())
                h, w = case.expected.shape
                expected_lines.append("%s %d %d %d %08x" % (
                    target, obj, w, h, crc_of_pixels(case.expected)))
            print("%s: %d bytes, pdfimages agrees" % (
                name, len(case.page_data)))
    if expected_lines:
        update_expected(expected_lines)


def update_expected(lines):
    """Replaces the lines of these files in expected_jbig2.txt, keeping any
    other line."""
    path = os.path.join(BILEVEL, "expected_jbig2.txt")
    old = []
    if os.path.exists(path):
        with open(path) as f:
            old = [line.rstrip("\n") for line in f if line.strip()]
    ours = {line.split()[0] for line in lines}
    kept = [line for line in old if line.split()[0] not in ours]
    with open(path, "w") as f:
        for line in sorted(kept + lines):
            f.write(line + "\n")


if __name__ == "__main__":
    main(sys.argv)

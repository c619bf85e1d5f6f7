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


# ------------------------------------------------------------ text cases

def distinct_symbols(components):
    """Exactly deduplicated component bitmaps, in order of first use."""
    seen = {}
    for _, _, comp in components:
        seen.setdefault((comp.shape, comp.tobytes()), comp)
    return list(seen.values())


def dictionary(symbols, template=0, at=None, first_id=0):
    """Symbol dictionary data, the symbols in dictionary order, and a map
    from a symbol's key to its id counted from first_id."""
    data, order = J.symbol_dictionary_data(symbols, template, at)
    ordered = [symbols[i] for i in order]
    ids = {(sym.shape, sym.tobytes()): first_id + k
           for k, sym in enumerate(ordered)}
    return data, ordered, ids


def place(components, ids, refcorner, transposed, strips):
    """One instance per component, each at the position that puts it back
    where it was, sorted by strip and then along the strip."""
    out = []
    for x, y, comp in components:
        h, w = comp.shape
        sid = ids[(comp.shape, comp.tobytes())]
        if not transposed:
            s, t = x, (y if refcorner in (1, 3) else y + h - 1)
        else:
            s, t = y, (x if refcorner in (0, 1) else x + w - 1)
        out.append(J.Instance(sid, s, t))
    out.sort(key=lambda i: (i.t // strips, i.s))
    return out


def text_case(crop, refcorner=1, transposed=False, strips=1, dsoffset=0,
              dict_template=0, in_globals=False, split=False, offset=None,
              combop=0):
    """A text region that rebuilds `crop` from its connected components.

    in_globals puts the dictionary into the globals stream; split puts half
    of the symbols there and the rest into a second dictionary of the page,
    and the region refers to both. offset places the region on a page 12
    pixels larger in each direction."""
    h, w = crop.shape
    components = J.connected_components(crop)
    symbols = distinct_symbols(components)
    pw, ph = (w, h) if offset is None else (w + 12, h + 12)
    rx, ry = (0, 0) if offset is None else offset
    globals_data = None
    if split:
        half = len(symbols) // 2
        gdata, gsyms, gids = dictionary(symbols[:half], dict_template)
        pdata, psyms, pids = dictionary(symbols[half:], dict_template,
                                        first_id=len(gsyms))
        globals_data = J.segment(1, J.SYMBOL_DICTIONARY, gdata)
        page = Page(pw, ph, first=2)
        local = page.add(J.SYMBOL_DICTIONARY, pdata)
        referred = [1, local]
        ordered = gsyms + psyms
        ids = {**gids, **pids}
    else:
        data, ordered, ids = dictionary(symbols, dict_template)
        if in_globals:
            globals_data = J.segment(1, J.SYMBOL_DICTIONARY, data)
            page = Page(pw, ph, first=2)
            referred = [1]
        else:
            page = Page(pw, ph)
            referred = [page.add(J.SYMBOL_DICTIONARY, data)]
    instances = place(components, ids, refcorner, transposed, strips)
    region = np.zeros((h, w), dtype=np.uint8)
    for inst in instances:
        J.place_instance(region, ordered[inst.symbol], inst.s, inst.t,
                         refcorner, transposed)
    assert (region == crop).all()
    page.add(J.IMMEDIATE_TEXT_REGION, J.text_region_data(
        w, h, ordered, instances, x=rx, y=ry, strips=strips,
        refcorner=refcorner, transposed=transposed, dsoffset=dsoffset,
        combop=combop), referred)
    expected = np.zeros((ph, pw), dtype=np.uint8)
    J.paste(expected, crop, rx, ry)
    return Case(page.data, expected, globals_data)


def refined_text_case(crop, rtemplate, rat=None, seed=0):
    """Every other instance is a refinement of a dictionary symbol that
    differs from the component: one column or one row short (so RDW, RDH,
    RDX and RDY are not all 0) or with a pixel flipped."""
    h, w = crop.shape
    rng = np.random.default_rng(seed)
    components = J.connected_components(crop)
    symbols, plan = [], []
    for n, (x, y, comp) in enumerate(components):
        ch, cw = comp.shape
        if n % 2 == 0 and ch > 2 and cw > 2:
            kind = (n // 2) % 4
            if kind == 0:
                ref, rdx, rdy = comp[:, :-1], 0, 0
            elif kind == 1:
                ref, rdx, rdy = comp[1:, 1:], 1, 1
            elif kind == 2:
                ref, rdx, rdy = comp[:-1, :], 0, -1
            else:
                ref = comp.copy()
                ref[rng.integers(0, ch), rng.integers(0, cw)] ^= 1
                rdx = rdy = 0
            symbols.append(np.ascontiguousarray(ref))
            plan.append((len(symbols) - 1, x, y, comp, rdx, rdy))
        else:
            symbols.append(comp)
            plan.append((len(symbols) - 1, x, y, None, 0, 0))
    data, order = J.symbol_dictionary_data(symbols)
    position = {orig: k for k, orig in enumerate(order)}
    ordered = [symbols[i] for i in order]
    instances = [J.Instance(position[sid], x, y, refined, rdx, rdy)
                 for sid, x, y, refined, rdx, rdy in plan]
    instances.sort(key=lambda i: (i.t, i.s))
    page = Page(w, h)
    sd = page.add(J.SYMBOL_DICTIONARY, data)
    page.add(J.IMMEDIATE_TEXT_REGION, J.text_region_data(
        w, h, ordered, instances, refine=True, rtemplate=rtemplate,
        rat=rat), [sd])
    return Case(page.data, crop)


def one_symbol_case():
    """One symbol: no symbol ID bits are coded at all."""
    sym = np.zeros((9, 6), dtype=np.uint8)
    sym[1:8, 1] = 1
    sym[1, 1:5] = 1
    sym[4, 1:4] = 1
    w, h = 70, 24
    instances = [J.Instance(0, 3 + 8 * k, 4 + (k % 3) * 4) for k in range(8)]
    instances.sort(key=lambda i: (i.t, i.s))
    expected = np.zeros((h, w), dtype=np.uint8)
    for inst in instances:
        J.place_instance(expected, sym, inst.s, inst.t, 1, False)
    page = Page(w, h)
    data, _ = J.symbol_dictionary_data([sym])
    sd = page.add(J.SYMBOL_DICTIONARY, data)
    page.add(J.IMMEDIATE_TEXT_REGION, J.text_region_data(
        w, h, [sym], instances, codelen=0), [sd])
    return Case(page.data, expected)


def text_cases():
    crop_a = text_crop(140, 40, 75, 290)
    crop_b = text_crop(370, 95, 110, 220)
    crop_c = text_crop(600, 95, 100, 150)
    return {
        "text_topleft": text_case(crop_a, refcorner=1),
        "text_bottomleft_strips": text_case(crop_b, refcorner=0, strips=4,
                                            dsoffset=-2),
        "text_topright_offset": text_case(crop_c, refcorner=3, strips=2,
                                          dsoffset=3, offset=(7, 5)),
        "text_bottomright_transposed": text_case(
            crop_c, refcorner=2, transposed=True, strips=8,
            dict_template=1),
        "text_topleft_transposed": text_case(crop_b, refcorner=1,
                                             transposed=True, strips=2),
        "text_globals": text_case(crop_a, refcorner=0, strips=2,
                                  in_globals=True),
        "text_two_dicts": text_case(crop_b, refcorner=1, split=True,
                                    dict_template=2),
        "text_refined_t0": refined_text_case(
            crop_a, 0, rat=[(-2, -1), (1, 1)], seed=1),
        "text_refined_t1": refined_text_case(crop_b, 1, seed=2),
        "text_one_symbol": one_symbol_case(),
    }


# ------------------------------------------------------ refinement cases

def refinement_case(target, reference, template, tpgron=False, at=None,
                    offset=(0, 0)):
    """An intermediate generic region holding the reference, refined by an
    immediate refinement region of the same size and place."""
    h, w = target.shape
    x, y = offset
    page = Page(w + x + 3, h + y + 2)
    ref = page.add(J.INTERMEDIATE_GENERIC_REGION,
                   J.generic_region_data(reference, x=x, y=y))
    page.add(J.IMMEDIATE_REFINEMENT_REGION, J.refinement_region_data(
        target, reference, x=x, y=y, template=template, at=at,
        tpgron=tpgron), [ref])
    expected = np.zeros((h + y + 2, w + x + 3), dtype=np.uint8)
    J.paste(expected, target, x, y)
    return Case(page.data, expected)


def noisy(bitmap, seed, rate=0.02):
    rng = np.random.default_rng(seed)
    return bitmap ^ (rng.random(bitmap.shape) < rate).astype(np.uint8)


def refinement_cases():
    crop = text_crop(140, 40, 75, 290)
    shapes = random_shapes(150, 90, seed=31)
    return {
        "refine_t0": refinement_case(crop, noisy(crop, 1), 0,
                                     offset=(4, 3)),
        "refine_t0_at_moved": refinement_case(
            crop, noisy(crop, 2), 0, at=[(-3, -1), (2, 1)]),
        "refine_t1": refinement_case(shapes, noisy(shapes, 3), 1,
                                     offset=(9, 2)),
    }


# ---------------------------------------------------------------- halftone

BAYER4 = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9],
                   [15, 7, 13, 5]])


def dither_patterns(count):
    """4x4 ordered-dither cells from white to black."""
    return [(BAYER4 < round(k * 16 / max(1, count - 1))).astype(np.uint8)
            for k in range(count)]


def gradient(grid_w, grid_h, levels, seed):
    """A diagonal gradient of gray levels with a little noise."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:grid_h, 0:grid_w]
    g = (xx / max(1, grid_w - 1) * 0.7 + yy / max(1, grid_h - 1) * 0.3)
    g = g * (levels - 1) + rng.random(g.shape) - 0.5
    return np.clip(np.rint(g), 0, levels - 1).astype(np.int64)


def halftone_case(levels, grid_w, grid_h, hrx=4 * 256, hry=0, hgx=0, hgy=0,
                  width=None, height=None, dict_template=0,
                  region_template=0, seed=0, bpp=None):
    patterns = dither_patterns(levels)
    values = gradient(grid_w, grid_h, levels, seed)
    width = width or grid_w * 4
    height = height or grid_h * 4
    page = Page(width, height)
    pd = page.add(J.PATTERN_DICTIONARY,
                  J.pattern_dictionary_data(patterns, dict_template))
    page.add(J.IMMEDIATE_HALFTONE_REGION, J.halftone_region_data(
        width, height, values, levels, hrx, hry, hgx, hgy,
        template=region_template, bpp=bpp), [pd])
    expected = J.render_halftone(width, height, values, patterns, hrx, hry,
                                 hgx, hgy)
    return Case(page.data, expected)


def halftone_cases():
    return {
        "halftone_1plane": halftone_case(2, 40, 30, seed=1),
        "halftone_3planes": halftone_case(8, 48, 32, seed=2),
        # 17 patterns: 5 planes; a grid turned by about 16 degrees whose
        # cells overlap and run past the region's edges.
        "halftone_5planes_skewed": halftone_case(
            17, 40, 30, hrx=0x3A0, hry=0x100, hgx=-0x180, hgy=40 * 256,
            width=170, height=150, dict_template=1, region_template=2,
            seed=3),
        # One pattern: no gray-scale plane is coded.
        "halftone_one_pattern": halftone_case(1, 10, 8, bpp=0),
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


CASE_GROUPS = [generic_cases, text_cases, refinement_cases, halftone_cases]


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

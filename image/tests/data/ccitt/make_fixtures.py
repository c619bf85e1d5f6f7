#!/usr/bin/python3
"""Makes the CCITT fixtures: Group 4 and one-dimensional Group 3 streams of
real rendered pages and of seeded random bitmaps, with the bitmaps they must
decode to.

Source bitmaps are rendered with pdftoppm -mono or drawn from a seeded random
generator. Each is encoded by the TIFF tools (ppm2tiff -c g4, tiffcp -c g3:1d,
one strip each) and the strip is cut out of the TIFF. A fixture is written only
when pdfimages, run on a PDF that carries exactly those stream bytes, gives the
source bitmap back pixel for pixel: tiff2pdf wraps the Group 4 streams, a small
writer here wraps the Group 3 ones with /K 0.

Written here (image/tests/data/ccitt):
  NAME.g4, NAME.g3   raw streams as a PDF CCITTFaxDecode stream holds them:
                     bits MSB first, BlackIs1 false (the TIFFs are min-is-white,
                     so a coded white run is white)
  NAME.pbm           the expected bitmap, for the images small enough to keep
  expected.txt       one line per stream: K, width, height and either the PBM
                     or the CRC-32 of the decoded image as one byte per pixel,
                     0x00 black and 0xFF white

Written to pdf/tests/data/bilevel: PDFs for the filter-chain tests and their
expected.txt (see the header written into that file).

Run from anywhere: image/tests/data/ccitt/make_fixtures.py
"""

import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
BILEVEL = os.path.join(ROOT, "pdf", "tests", "data", "bilevel")

TASN1 = "/usr/share/doc/libtasn1-doc/libtasn1.pdf"
MIME = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"
PDFTEX = os.path.join(ROOT, "pdf", "tests", "data", "pdftex.pdf")
TABLE = os.path.join(ROOT, "pdf", "tests", "data", "table.pdf")


class Bitmap:
    """One byte per pixel, 1 black and 0 white, rows from the top."""

    def __init__(self, width, height, pixels):
        assert len(pixels) == width * height
        self.width = width
        self.height = height
        self.pixels = bytes(pixels)

    def pixel_bytes(self):
        """The decoder's form: 0x00 black, 0xFF white."""
        return self.pixels.translate(bytes([0xFF, 0x00] + [0] * 254))

    def crc(self):
        return zlib.crc32(self.pixel_bytes()) & 0xFFFFFFFF


def run(*args, cwd=None):
    subprocess.run(args, check=True, cwd=cwd, stdout=subprocess.DEVNULL)


# --- PBM ------------------------------------------------------------------

def read_pbm(path):
    data = open(path, "rb").read()
    fields = []
    pos = 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P4":
        raise SystemExit(f"{path}: not a binary PBM")
    width, height = int(fields[1]), int(fields[2])
    pos += 1  # the single whitespace byte after the height
    stride = (width + 7) // 8
    pixels = bytearray(width * height)
    for y in range(height):
        row = data[pos + y * stride:pos + (y + 1) * stride]
        bits = int.from_bytes(row, "big") >> (stride * 8 - width)
        out = format(bits, f"0{width}b").encode()
        pixels[y * width:(y + 1) * width] = out.translate(bytes(48) + b"\x00\x01" + bytes(206))
    return Bitmap(width, height, pixels)


def pbm_bytes(bitmap):
    """Binary PBM with zero padding bits."""
    stride = (bitmap.width + 7) // 8
    out = bytearray(f"P4\n{bitmap.width} {bitmap.height}\n".encode())
    w = bitmap.width
    for y in range(bitmap.height):
        row = bitmap.pixels[y * w:(y + 1) * w].translate(b"01" + bytes(254))
        value = int(row, 2) << (stride * 8 - w)
        out += value.to_bytes(stride, "big")
    return bytes(out)


# --- TIFF -----------------------------------------------------------------

def read_tiff_strip(path, compression):
    """The bytes of the single strip of a bilevel CCITT TIFF, checked to be
    what a PDF stream would hold: MSB-first fill order, min-is-white, no
    byte-aligned EOLs or two-dimensional rows."""
    data = open(path, "rb").read()
    order = {b"II": "<", b"MM": ">"}[data[:2]]
    (ifd,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[ifd:ifd + 2])
    tags = {}
    sizes = {3: 2, 4: 4}
    for i in range(count):
        entry = data[ifd + 2 + 12 * i:ifd + 14 + 12 * i]
        tag, kind, n = struct.unpack(order + "HHI", entry[:8])
        if kind not in sizes:
            continue
        size = sizes[kind] * n
        raw = entry[8:8 + size] if size <= 4 else data[struct.unpack(order + "I", entry[8:])[0]:][:size]
        fmt = order + ("H" if kind == 3 else "I") * n
        tags[tag] = struct.unpack(fmt, raw)
    checks = {259: (compression,), 262: (0,), 258: (1,)}
    for tag, want in checks.items():
        if tags.get(tag) != want:
            raise SystemExit(f"{path}: tag {tag} is {tags.get(tag)}, want {want}")
    if tags.get(266, (1,)) != (1,):
        raise SystemExit(f"{path}: fill order is not MSB first")
    if tags.get(292, (0,)) != (0,) or tags.get(293, (0,)) != (0,):
        raise SystemExit(f"{path}: Group 3/4 options set")
    offsets, counts = tags[273], tags[279]
    if len(offsets) != 1:
        raise SystemExit(f"{path}: {len(offsets)} strips")
    return data[offsets[0]:offsets[0] + counts[0]]


def encode(bitmap, work, dpi):
    """(Group 4 TIFF path, Group 4 stream, Group 3 one-dimensional stream)."""
    pbm = os.path.join(work, "source.pbm")
    g4_tiff = os.path.join(work, "g4.tif")
    g3_tiff = os.path.join(work, "g3.tif")
    open(pbm, "wb").write(pbm_bytes(bitmap))
    run("ppm2tiff", "-c", "g4", "-r", "1000000", "-R", str(dpi), pbm, g4_tiff)
    run("tiffcp", "-c", "g3:1d", "-r", "1000000", g4_tiff, g3_tiff)
    return g4_tiff, read_tiff_strip(g4_tiff, 4), read_tiff_strip(g3_tiff, 3)


# --- PDF ------------------------------------------------------------------

def wrap_pdf(stream, width, height, k, dpi=100, with_rows=True):
    """A one-page PDF showing one CCITT image, BlackIs1 false, DeviceGray."""
    parms = f"/K {k} /Columns {width}" + (f" /Rows {height}" if with_rows else "")
    pw, ph = width * 72 / dpi, height * 72 / dpi
    content = f"q {pw:.2f} 0 0 {ph:.2f} 0 0 cm /Im0 Do Q\n".encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {pw:.2f} {ph:.2f}] "
        f"/Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>".encode(),
        f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} /ColorSpace /DeviceGray "
        f"/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << {parms} >> "
        f"/Length {len(stream)} >>\nstream\n".encode() + stream + b"\nendstream",
        f"<< /Length {len(content)} >>\nstream\n".encode() + content + b"endstream",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


def pdfimages_image(pdf_path, work):
    """(object number, Bitmap) of the only image pdfimages finds."""
    listing = subprocess.run(["pdfimages", "-list", pdf_path], check=True, capture_output=True,
                             text=True).stdout.splitlines()[2:]
    if len(listing) != 1:
        raise SystemExit(f"{pdf_path}: {len(listing)} images")
    fields = listing[0].split()
    if fields[8] != "ccitt":
        raise SystemExit(f"{pdf_path}: image encoding {fields[8]}")
    object_number = int(fields[10])
    out_dir = tempfile.mkdtemp(dir=work)
    run("pdfimages", pdf_path, os.path.join(out_dir, "img"))
    files = os.listdir(out_dir)
    if files != ["img-000.pbm"]:
        raise SystemExit(f"{pdf_path}: pdfimages wrote {files}")
    # pdfimages writes PBM (1 black). Its padding bits at row ends are set,
    # so compare pixels, never the file bytes.
    return object_number, read_pbm(os.path.join(out_dir, "img-000.pbm"))


def check_same(name, got, want):
    if (got.width, got.height) != (want.width, want.height):
        raise SystemExit(f"{name}: pdfimages gives {got.width}x{got.height}, want {want.width}x{want.height}")
    if got.pixels != want.pixels:
        bad = next(i for i in range(len(got.pixels)) if got.pixels[i] != want.pixels[i])
        raise SystemExit(f"{name}: pdfimages differs first at x={bad % want.width} y={bad // want.width}")


def verified_streams(name, bitmap, work, dpi):
    """Encodes and proves both streams through pdfimages; returns
    (Group 4 stream, Group 3 stream, tiff2pdf PDF path)."""
    g4_tiff, g4, g3 = encode(bitmap, work, dpi)
    g4_pdf = os.path.join(work, f"{name}_g4.pdf")
    run("tiff2pdf", "-o", g4_pdf, g4_tiff)
    if open(g4_pdf, "rb").read().find(g4) < 0:
        raise SystemExit(f"{name}: tiff2pdf did not embed the strip unchanged")
    check_same(name + ".g4", pdfimages_image(g4_pdf, work)[1], bitmap)
    g3_pdf = os.path.join(work, f"{name}_g3.pdf")
    open(g3_pdf, "wb").write(wrap_pdf(g3, bitmap.width, bitmap.height, 0, dpi))
    check_same(name + ".g3", pdfimages_image(g3_pdf, work)[1], bitmap)
    return g4, g3, g4_pdf


# --- Source bitmaps --------------------------------------------------------

def rendered(pdf, page, dpi, work):
    prefix = os.path.join(work, "page")
    run("pdftoppm", "-r", str(dpi), "-mono", "-f", str(page), "-l", str(page), "-singlefile", pdf, prefix)
    return read_pbm(prefix + ".pbm")


def noise(width, height, density, seed):
    rng = random.Random(seed)
    return Bitmap(width, height, bytes(1 if rng.random() < density else 0 for _ in range(width * height)))


def random_runs(width, height, seed):
    """Rows of runs from 0 to past 2560 long, so every terminating, make-up and
    extended make-up code turns up; about half the rows repeat the row above
    with each edge moved by up to 4 columns, which gives the vertical and pass
    modes of two-dimensional coding their work. Some rows are one colour."""
    rng = random.Random(seed)
    pixels = bytearray()
    edges = []
    for _ in range(height):
        choice = rng.random()
        if choice < 0.05:
            edges = [] if rng.random() < 0.5 else [0]
        elif choice < 0.5 and edges:
            moved = sorted({min(max(e + rng.randint(-4, 4), 0), width) for e in edges})
            edges = moved
        else:
            edges = []
            x = 0
            while True:
                pick = rng.random()
                if pick < 0.5:
                    run_length = rng.randint(0, 63)
                elif pick < 0.8:
                    run_length = rng.randint(64, 2700)
                else:
                    run_length = rng.randint(0, 8)
                x += run_length
                if x >= width:
                    break
                edges.append(x)
        row = bytearray(width)
        colour = 0
        last = 0
        for edge in edges + [width]:
            if colour:
                row[last:edge] = b"\x01" * (edge - last)
            last = edge
            colour ^= 1
        pixels += row
    return Bitmap(width, height, pixels)


def missing_run_codes(bitmaps):
    """The run codes (terminating 0-63, make-up 64-2560) of each colour that a
    one-dimensional coding of these bitmaps never uses."""
    used = (set(), set())
    for bitmap in bitmaps:
        w = bitmap.width
        for y in range(bitmap.height):
            row = bitmap.pixels[y * w:(y + 1) * w]
            x = 0
            colour = 0
            while x < w:
                end = x
                while end < w and row[end] == colour:
                    end += 1
                length = end - x
                while length >= 2560:
                    used[colour].add(2560)
                    length -= 2560
                if length >= 64:
                    used[colour].add(length // 64 * 64)
                used[colour].add(length % 64)
                x = end
                colour ^= 1
    every = set(range(64)) | set(range(64, 2561, 64))
    return sorted(every - used[0]), sorted(every - used[1])


def main():
    for tool in ("pdftoppm", "ppm2tiff", "tiffcp", "tiff2pdf", "pdfimages"):
        if subprocess.run(["which", tool], capture_output=True).returncode:
            raise SystemExit(f"{tool} is missing (poppler-utils, libtiff-tools)")
    work = tempfile.mkdtemp(prefix="ccitt-fixtures-")
    lines = ["# stream  K  width  height  expected: the PBM beside it, or crc32=HEX of the image as one",
             "# byte per pixel (0x00 black, 0xFF white). Made by make_fixtures.py; every stream was",
             "# checked by decoding it with pdfimages."]

    def store(name, bitmap, dpi, keep_pbm=True):
        g4, g3, g4_pdf = verified_streams(name, bitmap, work, dpi)
        open(os.path.join(HERE, name + ".g4"), "wb").write(g4)
        open(os.path.join(HERE, name + ".g3"), "wb").write(g3)
        if keep_pbm:
            open(os.path.join(HERE, name + ".pbm"), "wb").write(pbm_bytes(bitmap))
            expected = name + ".pbm"
        else:
            expected = f"crc32={bitmap.crc():08x}"
        for ext, k in (("g4", -1), ("g3", 0)):
            lines.append(f"{name}.{ext}  {k}  {bitmap.width}  {bitmap.height}  {expected}")
        return g4, g3, g4_pdf

    pages = {
        "tasn1_p5": (TASN1, 5),
        "tasn1_p15": (TASN1, 15),
        "mime_p3": (MIME, 3),
        "table_p1": (TABLE, 1),
    }
    for name, (pdf, page) in pages.items():
        store(name, rendered(pdf, page, 100, work), 100)
    store("tasn1_p15_300dpi", rendered(TASN1, 15, 300, work), 300, keep_pbm=False)

    store("noise_w1", noise(1, 64, 0.5, 1), 100)
    store("noise_w7", noise(7, 48, 0.5, 2), 100)
    store("noise_w33", noise(33, 40, 0.3, 3), 100)
    store("noise_w1728", noise(1728, 24, 0.5, 4), 100)
    runs = {
        "runs_w33": random_runs(33, 120, 5),
        "runs_w1728": random_runs(1728, 200, 6),
        "runs_w2551": random_runs(2551, 200, 9),
        "runs_w6000": random_runs(6000, 60, 8),
    }
    missing = missing_run_codes(runs.values())
    if missing != ([], []):
        raise SystemExit(f"run codes never used (white, black): {missing}")
    for name, bitmap in runs.items():
        store(name, bitmap, 100)

    open(os.path.join(HERE, "expected.txt"), "w").write("\n".join(lines) + "\n")
    make_bilevel_pdfs(work)


def make_bilevel_pdfs(work):
    os.makedirs(BILEVEL, exist_ok=True)
    lines = ["# file  object  width  height  crc32 of the image as pdfimages decodes it, one byte per pixel,",
             "# 0x00 black and 0xFF white. Every image here has BlackIs1 false (absent or written false),",
             "# so these bytes are also exactly what the CCITT decoder returns for it with BlackIs1 false.",
             "# Made by image/tests/data/ccitt/make_fixtures.py."]

    def record(file_name, pdf_bytes_or_path, want):
        path = os.path.join(BILEVEL, file_name)
        if isinstance(pdf_bytes_or_path, bytes):
            pdf = pdf_bytes_or_path
        else:
            # tiff2pdf stamps the current time; a fixed date of the same
            # length keeps the cross-reference offsets and the files stable.
            pdf = re.sub(rb"\(D:\d{14}\)", b"(D:20240101000000)", open(pdf_bytes_or_path, "rb").read())
        open(path, "wb").write(pdf)
        object_number, got = pdfimages_image(path, work)
        check_same(file_name, got, want)
        lines.append(f"{file_name}  {object_number}  {want.width}  {want.height}  {want.crc():08x}")

    page = rendered(TASN1, 5, 100, work)
    g4, g3, g4_pdf = verified_streams("bilevel_page", page, work, 100)
    record("g4_tiff2pdf.pdf", g4_pdf, page)
    record("g3_1d.pdf", wrap_pdf(g3, page.width, page.height, 0), page)
    record("g4_no_rows.pdf", wrap_pdf(g4, page.width, page.height, -1, with_rows=False), page)

    big = rendered(TASN1, 15, 400, work)
    if (big.width, big.height) != (3400, 4400):
        raise SystemExit(f"400 dpi page is {big.width}x{big.height}")
    _, _, big_pdf = verified_streams("bilevel_400dpi", big, work, 400)
    if os.path.getsize(big_pdf) > 150_000:
        raise SystemExit(f"400 dpi PDF is {os.path.getsize(big_pdf)} bytes")
    record("g4_400dpi.pdf", big_pdf, big)

    open(os.path.join(BILEVEL, "expected.txt"), "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())

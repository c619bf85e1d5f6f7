#!/usr/bin/python3
"""Makes CCITT images as another PDF writer stores them, and records the
pixels pdfimages decodes from them.

gs_no_columns.pdf: a page of the shared-mime-info manual rendered by
Ghostscript as a Group 4 fax TIFF at 200 dpi, wrapped by img2pdf and written
again by Ghostscript's pdfwrite, which stores the image with /K -1 and no
/Columns or /Rows (the fax width 1728 and the image's /Height are meant).

Writes expected_producers.txt beside itself: file, image object, width,
height and the CRC-32 of the image as one byte per pixel, 0x00 black and
0xFF white, as pdfimages decodes it. Needs gs, img2pdf, pdfimages and qpdf.
"""
import os
import re
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"


def run(*args):
    subprocess.run(args, check=True, capture_output=True)


def pdfimages_pixels(pdf, scratch):
    """(object, width, height, bytes) of the first image, one byte per pixel."""
    listing = subprocess.run(["pdfimages", "-list", pdf], check=True, capture_output=True, text=True).stdout
    fields = listing.splitlines()[2].split()
    assert fields[8] == "ccitt", listing
    run("pdfimages", "-f", "1", "-l", "1", pdf, os.path.join(scratch, "img"))
    with open(os.path.join(scratch, "img-000.pbm"), "rb") as f:
        data = f.read()
    match = re.match(rb"P4\s+(\d+)\s+(\d+)\s", data)
    width, height = int(match.group(1)), int(match.group(2))
    bits = data[match.end():]
    stride = (width + 7) // 8
    pixels = bytearray(width * height)
    for y in range(height):
        row = bits[y * stride:(y + 1) * stride]
        for x in range(width):
            pixels[y * width + x] = 0x00 if row[x >> 3] >> (7 - (x & 7)) & 1 else 0xFF
    return int(fields[10]), width, height, bytes(pixels)


def main():
    with tempfile.TemporaryDirectory() as scratch:
        tiff = os.path.join(scratch, "page.tif")
        wrapped = os.path.join(scratch, "wrapped.pdf")
        out = os.path.join(HERE, "gs_no_columns.pdf")
        run("gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffg4", "-r200", "-dFirstPage=1", "-dLastPage=1",
            "-sOutputFile=" + tiff, SOURCE)
        run("img2pdf", tiff, "-o", wrapped)
        run("gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + out, wrapped)
        number, width, height, pixels = pdfimages_pixels(out, scratch)
        dictionary = subprocess.run(["qpdf", "--show-object=%d" % number, out], check=True, capture_output=True,
                                    text=True).stdout
        assert "/Columns" not in dictionary and "/Rows" not in dictionary, dictionary
        with open(os.path.join(HERE, "expected_producers.txt"), "w") as f:
            f.write("# Made by make_producer_fixtures.py: file, image object, width, height, CRC-32 of\n"
                    "# the pixels pdfimages decodes (one byte each, 0x00 black).\n")
            f.write("gs_no_columns.pdf  %d  %d  %d  %08x\n" % (number, width, height, zlib.crc32(pixels)))


if __name__ == "__main__":
    main()

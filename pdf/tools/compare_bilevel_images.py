#!/usr/bin/python3
"""Compares the CCITT and JBIG2 images of PDF files, pixel by pixel, with
what pdfimages (poppler-utils) decodes from them.

    pdf/tools/compare_bilevel_images.py [--tool PATH] FILE.pdf...

--tool is the zarn_pdf_image_pgm program (default: build/asan/pdf/zarn_pdf_image_pgm).
For each image that `pdfimages -list` calls "ccitt" or "jbig2", the script
decodes the image object with the tool (one byte per pixel, 0x00 black) and
with pdfimages (PBM, bit 1 black) and prints one line: "same", "differs"
with the count of differing pixels and the first one, or why it could not
compare. Exits 1 when any image differs or fails. Needs pdfimages, so it is
a tool for checking real files by hand, not part of the test suite.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def read_netpbm(path):
    """(magic, width, height, bytes of the samples) of a binary PBM or PGM."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    wanted = 3 if data[:2] == b"P4" else 4
    while len(fields) < wanted:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    return fields[0], int(fields[1]), int(fields[2]), data[at + 1:]


def black_pixels_pbm(width, height, samples):
    stride = (width + 7) // 8
    return [[bool(samples[y * stride + x // 8] >> (7 - x % 8) & 1) for x in range(width)] for y in range(height)]


def bilevel_images(pdf):
    """(index, page, object number, encoding) of each CCITT or JBIG2 image."""
    listing = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    images = []
    for line in listing.splitlines()[2:]:
        fields = line.split()
        if len(fields) >= 12 and fields[8] in ("ccitt", "jbig2"):
            images.append((int(fields[1]), int(fields[0]), int(fields[10]), fields[8]))
    return images


def compare(pdf, tool, scratch):
    failures = 0
    images = bilevel_images(pdf)
    if not images:
        print(f"{pdf}: no CCITT or JBIG2 images")
        return 0
    prefix = os.path.join(scratch, "img")
    subprocess.run(["pdfimages", pdf, prefix], capture_output=True, check=True)
    for index, page, number, encoding in images:
        label = f"{pdf}: image {index} (page {page}, object {number}, {encoding})"
        peer = f"{prefix}-{index:03d}.pbm"
        ours = os.path.join(scratch, f"ours-{index}.pgm")
        run = subprocess.run([tool, pdf, str(number), ours], capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(peer):
            print(f"{label}: cannot compare: {run.stderr.strip() or 'pdfimages wrote no PBM'}")
            failures += 1
            continue
        _, width, height, samples = read_netpbm(peer)
        _, our_width, our_height, our_samples = read_netpbm(ours)
        if (width, height) != (our_width, our_height):
            print(f"{label}: sizes differ: {width}x{height} and {our_width}x{our_height}")
            failures += 1
            continue
        peer_black = black_pixels_pbm(width, height, samples)
        differing = [(x, y) for y in range(height) for x in range(width)
                     if peer_black[y][x] != (our_samples[y * width + x] == 0)]
        if differing:
            print(f"{label}: differs in {len(differing)} pixels, first at {differing[0]}")
            failures += 1
        else:
            print(f"{label}: same")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default="build/asan/pdf/zarn_pdf_image_pgm")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    failures = 0
    for pdf in args.files:
        with tempfile.TemporaryDirectory() as scratch:
            failures += compare(pdf, args.tool, scratch)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

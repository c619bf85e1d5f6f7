#!/usr/bin/python3
"""Writes the small JPEG and JPEG 2000 files that the codec tests decode.

Each image is 16 x 16 pixels made of four flat 8 x 8 quadrants (top left,
top right, bottom left, bottom right), so that lossy JPEG at quality 100
keeps every quadrant within a few levels of its colour; the JPEG 2000 files
are lossless, with three resolution levels (the default six need 32
pixels a side). The tests hold the same quadrant colours.

Needs Debian's python3-pil and libopenjp2-tools (opj_compress). Run from
anywhere; the files land beside this script.
"""
import os
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16

GRAY = (0, 85, 170, 255)
RGB = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255))
# Plain CMYK (0 is no ink): cyan, magenta, yellow, black.
CMYK = ((255, 0, 0, 0), (0, 255, 0, 0), (0, 0, 255, 0), (0, 0, 0, 255))
RGBA = ((255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (255, 255, 255, 64))
# 16-bit gray, for scaling to 8 bits.
GRAY16 = (0, 0x4000, 0x8000, 0xFFFF)


def quadrants(mode, colours):
    image = Image.new(mode, (SIZE, SIZE))
    half = SIZE // 2
    for index, colour in enumerate(colours):
        left = (index % 2) * half
        top = (index // 2) * half
        image.paste(colour, (left, top, left + half, top + half))
    return image


def save_gray16_pgm(destination):
    """A 16-bit PGM of the GRAY16 quadrants (the imaging library writes
    8-bit PGM only)."""
    half = SIZE // 2
    samples = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            samples += GRAY16[(y // half) * 2 + x // half].to_bytes(2, "big")
    with open(destination, "wb") as out:
        out.write(b"P5\n%d %d\n65535\n" % (SIZE, SIZE) + bytes(samples))


def path(name):
    return os.path.join(HERE, name)


def without_adobe_marker(data):
    """The JPEG bytes with every APP14 segment removed."""
    out = bytearray(data[:2])
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        length = int.from_bytes(data[at + 2:at + 4], "big")
        if marker == 0xDA:  # start of scan: the rest is entropy-coded data
            break
        if marker != 0xEE:
            out += data[at:at + 2 + length]
        at += 2 + length
    out += data[at:]
    return bytes(out)


def make_jpegs():
    options = {"quality": 100, "subsampling": 0}
    quadrants("L", GRAY).save(path("gray.jpg"), **options)
    quadrants("RGB", RGB).save(path("rgb.jpg"), **options)
    quadrants("RGB", RGB).save(path("rgb_progressive.jpg"), progressive=True, **options)
    # The writer stores CMYK inverted and marks it with an Adobe segment.
    quadrants("CMYK", CMYK).save(path("cmyk_adobe.jpg"), **options)
    with open(path("cmyk_adobe.jpg"), "rb") as adobe:
        stripped = without_adobe_marker(adobe.read())
    with open(path("cmyk_no_adobe.jpg"), "wb") as plain:
        plain.write(stripped)


def make_jpeg2000():
    with tempfile.TemporaryDirectory() as scratch:
        sources = {
            "gray.jp2": ("gray.pgm", quadrants("L", GRAY)),
            "rgb.jp2": ("rgb.ppm", quadrants("RGB", RGB)),
            "rgba.jp2": ("rgba.png", quadrants("RGBA", RGBA)),
            "rgb.j2k": ("rgb.ppm", quadrants("RGB", RGB)),
            "gray16.j2k": ("gray16.pgm", None),
        }
        for target, (source, image) in sources.items():
            source_path = os.path.join(scratch, source)
            if image is None:
                save_gray16_pgm(source_path)
            else:
                image.save(source_path)
            subprocess.run(["opj_compress", "-i", source_path, "-o", path(target), "-n", "3"],
                           check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    make_jpegs()
    make_jpeg2000()

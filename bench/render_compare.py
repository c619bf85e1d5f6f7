#!/usr/bin/python3
"""Compares zarn's rendered pages with pdftoppm's, page by page, in grey.

Each PDF is drawn by `zarn render --dpi DPI -o DIR FILE` and by
`pdftoppm -r DPI -gray FILE DIR/p`; zarn's RGB pages become grey with the
weights (299 R + 587 G + 114 B) / 1000 (those of the render tests) and the
two are compared on the part both cover (the sizes can differ by a pixel:
the two programs round the page size differently). Printed per page: both
sizes, the mean absolute difference (0-255) and the share of pixels that
differ by more than 64. For the --worst pages with the largest difference
(default 3) it writes into --out (default build/render-compare):
NAME.pN.side.png, zarn's page on the left and pdftoppm's on the right, and
NAME.pN.diff.png, the absolute difference, darker where they differ more.

When mutool is on the PATH, each page is also drawn by `mutool draw -r DPI
-c gray` and the "peers" column gives mutool's difference from pdftoppm:
how far apart two established renderers are on the same page. The summary
gives the mean, median, 95th percentile and largest error of each, and the
pages above 20 where mutool stays under 13.

usage: render_compare.py [--zarn PROGRAM] [--dpi N] [--out DIR] [--worst N] PDF...
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

OFF = 64


def grey_of_rgb(image):
    rgb = numpy.asarray(image.convert("RGB"), dtype=numpy.int64)
    return ((299 * rgb[..., 0] + 587 * rgb[..., 1] + 114 * rgb[..., 2]) // 1000).astype(numpy.uint8)


def numbered(directory, pattern):
    """The files of `directory` whose names match `pattern` (a regular
    expression with one number group), by that number."""
    found = {}
    for name in os.listdir(directory):
        match = re.fullmatch(pattern, name)
        if match:
            found[int(match.group(1))] = os.path.join(directory, name)
    return found


def render(zarn, pdf, dpi, work):
    ours = os.path.join(work, "zarn")
    theirs = os.path.join(work, "pdftoppm")
    os.makedirs(theirs)
    done = subprocess.run([zarn, "render", "--dpi", str(dpi), "-o", ours, pdf], capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(f"zarn render {pdf}: exit {done.returncode}: {done.stderr[-300:]}\n")
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", pdf, os.path.join(theirs, "p")], check=True)
    zarn_pages = numbered(ours, r"page-(\d+)\.png") if os.path.isdir(ours) else {}
    # pdftoppm numbers from 1 and pads to the width of the last number.
    poppler_pages = {number - 1: path for number, path in numbered(theirs, r"p-(\d+)\.pgm").items()}
    mutool_pages = {}
    if shutil.which("mutool"):
        peer = os.path.join(work, "mutool")
        os.makedirs(peer)
        subprocess.run(["mutool", "draw", "-q", "-r", str(dpi), "-c", "gray", "-o", os.path.join(peer, "%d.png"), pdf],
                       capture_output=True)
        mutool_pages = {number - 1: path for number, path in numbered(peer, r"(\d+)\.png").items()}
    return zarn_pages, poppler_pages, mutool_pages


def compare(ours, theirs):
    height = min(ours.shape[0], theirs.shape[0])
    width = min(ours.shape[1], theirs.shape[1])
    difference = numpy.abs(ours[:height, :width].astype(numpy.int16) - theirs[:height, :width].astype(numpy.int16))
    return float(difference.mean()), float((difference > OFF).mean()), difference.astype(numpy.uint8)


def write_pictures(out, stem, ours, theirs, difference):
    height = max(ours.shape[0], theirs.shape[0])
    side = numpy.full((height, ours.shape[1] + 8 + theirs.shape[1]), 128, dtype=numpy.uint8)
    side[:ours.shape[0], :ours.shape[1]] = ours
    side[:theirs.shape[0], ours.shape[1] + 8:] = theirs
    Image.fromarray(side).save(os.path.join(out, stem + ".side.png"))
    Image.fromarray(255 - difference).save(os.path.join(out, stem + ".diff.png"))


def summarise(who, errors):
    """One line of the mean, median, 95th percentile and largest error of
    `who` against pdftoppm, and how many pages lie above 10."""
    ordered = sorted(errors)
    median = statistics.median(ordered)
    p95 = ordered[int(0.95 * (len(ordered) - 1))]
    print(f"{who:<7} {len(ordered)} pages: mean {statistics.mean(ordered):.2f}, median {median:.2f}, "
          f"p95 {p95:.2f}, largest {ordered[-1]:.2f}, above 10: {sum(e > 10 for e in ordered)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pdfs", nargs="+")
    parser.add_argument("--zarn", default="build/bench/app/zarn")
    parser.add_argument("--dpi", type=int, default=150)
    parser.add_argument("--out", default="build/render-compare")
    parser.add_argument("--worst", type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    print(f"{'file':<28} {'page':>4} {'zarn size':>11} {'pdftoppm':>11} {'MAE':>7} {'>64':>7} {'peers':>7}")
    results = []
    for pdf in args.pdfs:
        name = os.path.splitext(os.path.basename(pdf))[0]
        with tempfile.TemporaryDirectory() as work:
            zarn_pages, poppler_pages, mutool_pages = render(args.zarn, pdf, args.dpi, work)
            for page in sorted(set(zarn_pages) | set(poppler_pages)):
                if page not in zarn_pages or page not in poppler_pages:
                    missing = "zarn" if page not in zarn_pages else "pdftoppm"
                    print(f"{name[:28]:<28} {page:>4} no page from {missing}")
                    continue
                ours = grey_of_rgb(Image.open(zarn_pages[page]))
                theirs = numpy.asarray(Image.open(poppler_pages[page]).convert("L"))
                mae, off, difference = compare(ours, theirs)
                peers = None
                if page in mutool_pages:
                    peers = compare(grey_of_rgb(Image.open(mutool_pages[page])), theirs)[0]
                sizes = (f"{ours.shape[1]}x{ours.shape[0]}", f"{theirs.shape[1]}x{theirs.shape[0]}")
                peer_text = f"{peers:>7.2f}" if peers is not None else f"{'-':>7}"
                print(f"{name[:28]:<28} {page:>4} {sizes[0]:>11} {sizes[1]:>11} {mae:>7.2f} {off:>7.2%} "
                      f"{peer_text}")
                results.append((mae, f"{name}.p{page}", ours, theirs, difference, peers))
    if results:
        summarise("zarn", [result[0] for result in results])
        peers = [result[5] for result in results if result[5] is not None]
        if len(peers) == len(results):
            summarise("mutool", peers)
            far = [f"{result[1]} ({result[0]:.2f})" for result in results if result[0] > 20 and result[5] < 13]
            print(f"pages above 20 where mutool stays under 13: {len(far)}{': ' + ', '.join(far) if far else ''}")
    results.sort(key=lambda result: -result[0])
    for mae, stem, ours, theirs, difference, _ in results[:args.worst]:
        write_pictures(args.out, stem, ours, theirs, difference)
        print(f"wrote {os.path.join(args.out, stem)}.side.png and .diff.png (MAE {mae:.2f})")


if __name__ == "__main__":
    main()

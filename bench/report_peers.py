#!/usr/bin/python3
"""Times the inspection commands beside the poppler tools that answer the
same questions:

  inspect        `zarn inspect` on a PDF of --pages text pages (written here):
                 it samples five pages, so its time should not grow with them
  metadata       `zarn metadata`, `zarn fonts` and `zarn fonts --audit`
  fonts          against `pdftotext` on the given PDFs (each reads every page
                 once; pdfinfo reads none, and pdffonts only the page resources,
                 so pdffonts is timed for reference)
  images         `zarn images --extract` against `pdfimages -all` on a PDF of
                 --jpegs JPEG pages made by img2pdf (written here)

Each time is the best of --runs runs; ratios are zarn's time over the peer's.

usage: report_peers.py [--zarn PROGRAM] [--pages N] [--jpegs N] [--runs N] [PDF...]

  ninja -C build/bench zarn
  /usr/bin/python3 bench/report_peers.py /usr/share/doc/libtasn1-doc/libtasn1.pdf
"""
import argparse
import importlib.util
import os
import subprocess
import sys
import tempfile


def _hook_overhead():
    """The hook benchmark, whose text PDF and timing this one shares."""
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("hook_overhead", os.path.join(here, "hook_overhead.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


_shared = _hook_overhead()
best = _shared.best
text_pdf = _shared.text_pdf


def jpeg_pages(work, count):
    """A PDF of `count` pages, each one JPEG photo-like noise, by img2pdf."""
    from PIL import Image
    import random
    random.seed(1)
    paths = []
    for i in range(count):
        image = Image.effect_noise((640, 480), 40 + i % 30).convert("RGB")
        path = os.path.join(work, "p%03d.jpg" % i)
        image.save(path, quality=85)
        paths.append(path)
    pdf = os.path.join(work, "jpegs.pdf")
    subprocess.run(["img2pdf", "-o", pdf] + paths, check=True)
    return pdf


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zarn", default="build/bench/app/zarn")
    parser.add_argument("--pages", type=int, default=20000)
    parser.add_argument("--jpegs", type=int, default=200)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("pdfs", nargs="*")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        big = os.path.join(work, "pages.pdf")
        with open(big, "wb") as f:
            f.write(text_pdf(args.pages))
        print("inspect, %d pages: %.3f s" % (args.pages, best([args.zarn, "inspect", big], args.runs)))
        for path in args.pdfs:
            name = os.path.basename(path)
            peer = best(["pdftotext", path, os.devnull], args.runs)
            for command in (["metadata"], ["fonts"], ["fonts", "--audit"]):
                zarn = best([args.zarn] + command + [path], args.runs)
                print("%s, %s: zarn %.3f s, pdftotext %.3f s (%.2f)" % (" ".join(command), name, zarn, peer,
                                                                       zarn / peer))
            print("pdffonts, %s: %.3f s" % (name, best(["pdffonts", path], args.runs)))
        jpegs = jpeg_pages(work, args.jpegs)
        out = os.path.join(work, "out")
        zarn = best([args.zarn, "images", "--extract", out, jpegs], args.runs, out)
        peer = best(["pdfimages", "-all", jpegs, os.path.join(out, "i")], args.runs, out)
        print("images --extract, %d JPEG pages: zarn %.3f s, pdfimages -all %.3f s (%.2f)" % (args.jpegs, zarn, peer,
                                                                                          zarn / peer))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Times zarn's image extraction against pdfimages on two image-heavy PDFs,
made on the spot (they are too large to keep):

  photos.pdf   200 JPEG photographs of 1600 x 1000 pixels, one a page (img2pdf)
  report.pdf   a LibreOffice Writer report of 50 figures, PNG and JPEG in
               turn, each under a paragraph of text

Each file is run, one process per run, by

  zarn       zarn -j FILE > /dev/null
  pdfimages  pdfimages -all FILE DIR/x   (image files written to a scratch dir)

and the best wall time of --repeat runs (default 3) is reported in ms, with
the number of images each side found (image assets in zarn's JSON, files
written by pdfimages).

usage: pdf_image_peers.py ZARN [--work DIR] [--repeat N]
Needs Pillow, img2pdf, LibreOffice and poppler-utils; run it with the
system Python, which has Pillow:

  /usr/bin/python3 bench/pdf_image_peers.py build/release/app/zarn
"""
import argparse
import base64
import io
import json
import os
import shutil
import subprocess
import tempfile
import time

from PIL import Image, ImageDraw


def photo(index, width, height):
    """A photograph-like picture: gradients, circles and noise, so JPEG
    compresses it as it would a real one (some hundreds of KB)."""
    image = Image.radial_gradient("L").resize((width, height))
    image = Image.merge("RGB", (image, image.rotate(90 + index).resize((width, height)),
                                Image.linear_gradient("L").resize((width, height))))
    draw = ImageDraw.Draw(image)
    for k in range(12):
        x, y = (index * 97 + k * 131) % width, (index * 53 + k * 71) % height
        draw.ellipse([x, y, x + 120 + k * 9, y + 90 + k * 7], fill=((k * 40) % 256, (index * 7) % 256, 200))
    noise = Image.effect_noise((width, height), 40).convert("RGB")
    return Image.blend(image, noise, 0.2)


def jpeg_bytes(image, quality=85):
    out = io.BytesIO()
    image.save(out, "JPEG", quality=quality)
    return out.getvalue()


def make_photos(work):
    paths = []
    for i in range(200):
        path = os.path.join(work, f"photo{i:03d}.jpg")
        with open(path, "wb") as out:
            out.write(jpeg_bytes(photo(i, 1600, 1000)))
        paths.append(path)
    pdf = os.path.join(work, "photos.pdf")
    subprocess.run(["img2pdf", "-o", pdf] + paths, check=True)
    return pdf


def make_report(work):
    frames = []
    for i in range(50):
        picture = photo(i, 640, 400)
        if i % 2:
            data, kind = jpeg_bytes(picture), "jpeg"
        else:
            out = io.BytesIO()
            picture.quantize(64).convert("RGB").save(out, "PNG")
            data, kind = out.getvalue(), "png"
        frames.append(
            f"<text:p>Figure {i + 1} shows measurement series {i + 1} ({kind}). The values rise with the load "
            f"and settle after the second interval.</text:p><text:p><draw:frame draw:name=\"Figure{i + 1}\" "
            f"text:anchor-type=\"as-char\" svg:width=\"14cm\" svg:height=\"8.75cm\"><draw:image>"
            f"<office:binary-data>{base64.b64encode(data).decode()}</office:binary-data></draw:image>"
            f"</draw:frame></text:p>")
    source = os.path.join(work, "report.fodt")
    with open(source, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
                  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
                  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
                  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
                  'office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">'
                  "<office:body><office:text>" + "".join(frames) + "</office:text></office:body></office:document>")
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "--outdir",
                    work, source], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(work, "report.pdf")


def best_time(command, repeat, stdout=subprocess.DEVNULL, before=None):
    best = None
    for _ in range(repeat):
        if before:
            before()
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=stdout, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("zarn")
    parser.add_argument("--work", help="where to make the PDFs (default: a temporary directory)")
    parser.add_argument("--repeat", type=int, default=3)
    arguments = parser.parse_args()
    work = arguments.work or tempfile.mkdtemp(prefix="zarn-image-bench-")
    os.makedirs(work, exist_ok=True)
    files = [os.path.join(work, "photos.pdf"), os.path.join(work, "report.pdf")]
    if not os.path.exists(files[0]):
        make_photos(work)
    if not os.path.exists(files[1]):
        make_report(work)
    scratch = os.path.join(work, "pdfimages-out")

    def clear_scratch():
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)

    print(f"{'file':<12} {'MB':>7} {'zarn ms':>9} {'images':>7} {'pdfimages ms':>13} {'images':>7} {'ratio':>6}")
    for path in files:
        zarn_ms = best_time([arguments.zarn, "-j", path], arguments.repeat)
        output = subprocess.run([arguments.zarn, "-j", path], check=True, capture_output=True).stdout
        zarn_images = len(json.loads(output)["images"])
        peer_ms = best_time(["pdfimages", "-all", path, os.path.join(scratch, "x")], arguments.repeat,
                            before=clear_scratch)
        peer_images = len(os.listdir(scratch))
        print(f"{os.path.basename(path):<12} {os.path.getsize(path) / 1e6:>7.1f} {zarn_ms:>9.0f} {zarn_images:>7} "
              f"{peer_ms:>13.0f} {peer_images:>7} {zarn_ms / peer_ms:>6.2f}")
    if not arguments.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

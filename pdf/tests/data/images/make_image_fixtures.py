#!/usr/bin/python3
"""Makes the image fixtures of this directory, each from a different producer,
and records what `pdfimages -list` reads from every one (NAME.pdfimages):

  writer.pdf          LibreOffice Writer export of writer.fodt: a PNG and a
                      JPEG picture with titles and descriptions
  writer_tagged.pdf   the same document exported as tagged PDF: the
                      pictures' titles and descriptions become the /Alt of
                      Figure elements, but LibreOffice 7.4 draws the pictures
                      as artifacts and gives those elements no marked content,
                      so no alternate text can be tied to the images
  img2pdf_jpeg.pdf    img2pdf, one JPEG page (DCT passthrough)
  img2pdf_jp2.pdf     img2pdf, one JPEG 2000 page (JPX passthrough)
  ps2pdf_inline.pdf   Ghostscript from inline.ps: small `image` and
                      `colorimage` operators, which it writes as inline images
  indexed.pdf         an 8-bit Indexed image over a 4-colour RGB palette
  bilevel.pdf         a 1-bit DeviceGray image
  soft_mask.pdf       an RGB image with a DeviceGray /SMask
  logo.pdf            one Form XObject holding one image, drawn on each of
                      three pages (the same logo in every page header)
  tagged_figure.pdf   a tagged page whose image is the marked content of a
                      Figure element with alternate text

The last four are written with pikepdf. The tests compare zarn's output with
the recorded listings, so only this script needs LibreOffice, img2pdf,
Ghostscript, pikepdf, Pillow and poppler-utils.

Usage: make_image_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import base64
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

import pikepdf
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")
TAGGED = 'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}}'


def run(command, cwd):
    subprocess.run(command, cwd=cwd, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def soffice(source, conversion, work):
    profile = "file://" + os.path.join(work, "profile")
    run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", conversion, "--outdir", work,
         source], work)


def photo(width, height):
    """A smooth colour field with some detail, so JPEG has something to keep."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 255) // width, (y * 255) // height, ((x ^ y) * 7) % 256)
                   for y in range(height) for x in range(width)])
    return image


def encoded(image, kind, **options):
    out = io.BytesIO()
    image.save(out, kind, **options)
    return out.getvalue()


def frame(name, data, width_cm, height_cm, title, description):
    return (f'<draw:frame draw:name="{name}" text:anchor-type="paragraph" svg:width="{width_cm}cm" '
            f'svg:height="{height_cm}cm"><draw:image><office:binary-data>{base64.b64encode(data).decode()}'
            f'</office:binary-data></draw:image><svg:title>{title}</svg:title><svg:desc>{description}</svg:desc>'
            f'</draw:frame>')


def writer_document():
    png = encoded(Image.new("RGB", (48, 32), (30, 120, 200)), "PNG")
    jpeg = encoded(photo(96, 64), "JPEG", quality=80)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>A blue diagram comes first.</text:p>
<text:p>{frame("Diagram", png, 4, 2.7, "Diagram", "Blue rectangle diagram")}</text:p>
<text:p>Then a photograph.</text:p>
<text:p>{frame("Photo", jpeg, 6, 4, "Photo", "Colour gradient photograph")}</text:p>
<text:p>The end.</text:p>
</office:text></office:body></office:document>
"""


def make_writer(output, work):
    source = os.path.join(output, "writer.fodt")
    with open(source, "w", encoding="utf-8") as out:
        out.write(writer_document())
    soffice(source, "pdf", work)
    shutil.copy(os.path.join(work, "writer.pdf"), os.path.join(output, "writer.pdf"))
    tagged = os.path.join(work, "writer_tagged.fodt")
    shutil.copy(source, tagged)
    soffice(tagged, TAGGED, work)
    shutil.copy(os.path.join(work, "writer_tagged.pdf"), os.path.join(output, "writer_tagged.pdf"))


def make_img2pdf(output, work):
    for name, data in (("img2pdf_jpeg", encoded(photo(200, 150), "JPEG", quality=75)),
                       ("img2pdf_jp2", encoded(photo(120, 90), "JPEG2000", quality_mode="rates",
                                               quality_layers=[40]))):
        source = os.path.join(work, name + (".jpg" if name.endswith("jpeg") else ".jp2"))
        with open(source, "wb") as out:
            out.write(data)
        run(["img2pdf", "-o", os.path.join(output, name + ".pdf"), source], work)


# A grey ramp through `image` and an RGB checker through `colorimage`, both
# small enough for Ghostscript to write them inline in the page content.
INLINE_PS = """%!PS
/Helvetica findfont 12 scalefont setfont
72 720 moveto (Inline images) show
gsave 72 600 translate 64 64 scale
8 8 8 [8 0 0 -8 0 8]
{<0020406080a0c0e0 1030507090b0d0f0 0020406080a0c0e0 1030507090b0d0f0
  0020406080a0c0e0 1030507090b0d0f0 0020406080a0c0e0 1030507090b0d0f0>} image
grestore
gsave 200 600 translate 48 32 scale
6 4 8 [6 0 0 -4 0 4]
{<ff0000 00ff00 0000ff ff0000 00ff00 0000ff
  00ff00 0000ff ff0000 00ff00 0000ff ff0000
  ff0000 00ff00 0000ff ff0000 00ff00 0000ff
  00ff00 0000ff ff0000 00ff00 0000ff ff0000>} false 3 colorimage
grestore
showpage
"""


def make_ps2pdf(output, work):
    source = os.path.join(work, "inline.ps")
    with open(source, "w") as out:
        out.write(INLINE_PS)
    shutil.copy(source, os.path.join(output, "inline.ps"))
    run(["ps2pdf", source, os.path.join(output, "ps2pdf_inline.pdf")], work)


def image_xobject(pdf, width, height, data, colour_space, bits, **extra):
    image = pikepdf.Stream(pdf, zlib.compress(data))
    image.Type = pikepdf.Name.XObject
    image.Subtype = pikepdf.Name.Image
    image.Width = width
    image.Height = height
    image.ColorSpace = colour_space
    image.BitsPerComponent = bits
    image.Filter = pikepdf.Name.FlateDecode
    for key, value in extra.items():
        image[pikepdf.Name("/" + key)] = value
    return pdf.make_indirect(image)


def page_drawing(pdf, content, xobjects):
    page = pikepdf.Dictionary(Type=pikepdf.Name.Page, MediaBox=[0, 0, 300, 300],
                              Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(xobjects)),
                              Contents=pdf.make_stream(content))
    pdf.pages.append(pikepdf.Page(page))


def save(pdf, output, name):
    pdf.save(os.path.join(output, name + ".pdf"), static_id=True)


def make_pikepdf(output):
    drawing = b"q 200 0 0 100 50 100 cm /Im0 Do Q"

    pdf = pikepdf.new()
    palette = bytes([255, 0, 0, 0, 160, 0, 0, 0, 255, 250, 250, 250])
    colour_space = pikepdf.Array([pikepdf.Name.Indexed, pikepdf.Name.DeviceRGB, 3, pikepdf.String(palette)])
    pixels = bytes((x // 4 + y // 4) % 4 for y in range(16) for x in range(32))
    page_drawing(pdf, drawing, {"/Im0": image_xobject(pdf, 32, 16, pixels, colour_space, 8)})
    save(pdf, output, "indexed")

    pdf = pikepdf.new()
    rows = [bytes([0b11001100 if y % 4 < 2 else 0b00110011] * 5) for y in range(20)]
    page_drawing(pdf, drawing, {"/Im0": image_xobject(pdf, 40, 20, b"".join(rows), pikepdf.Name.DeviceGray, 1)})
    save(pdf, output, "bilevel")

    pdf = pikepdf.new()
    mask = image_xobject(pdf, 24, 24, bytes(min(255, (x + y) * 6) for y in range(24) for x in range(24)),
                         pikepdf.Name.DeviceGray, 8)
    colour = bytes(v for y in range(24) for x in range(24) for v in (x * 10, y * 10, 128))
    page_drawing(pdf, drawing, {"/Im0": image_xobject(pdf, 24, 24, colour, pikepdf.Name.DeviceRGB, 8, SMask=mask)})
    save(pdf, output, "soft_mask")

    pdf = pikepdf.new()
    image = image_xobject(pdf, 16, 16, bytes(v for y in range(16) for x in range(16) for v in (200, x * 16, y * 16)),
                          pikepdf.Name.DeviceRGB, 8)
    form = pikepdf.Stream(pdf, b"q 40 0 0 40 0 0 cm /Im0 Do Q")
    form.Type = pikepdf.Name.XObject
    form.Subtype = pikepdf.Name.Form
    form.BBox = [0, 0, 40, 40]
    form.Resources = pikepdf.Dictionary(XObject=pikepdf.Dictionary({"/Im0": image}))
    form = pdf.make_indirect(form)
    for _ in range(3):
        page_drawing(pdf, b"q 1 0 0 1 20 240 cm /Logo Do Q", {"/Logo": form})
    save(pdf, output, "logo")

    pdf = pikepdf.new()
    page_drawing(pdf, b"/Figure <</MCID 0>> BDC " + drawing + b" EMC",
                 {"/Im0": image_xobject(pdf, 20, 10, bytes(range(200)), pikepdf.Name.DeviceGray, 8)})
    page = pdf.pages[0].obj
    figure = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.StructElem, S=pikepdf.Name.Figure, Pg=page, K=0,
                                                  Alt=pikepdf.String("Bar chart of sales")))
    root = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.StructTreeRoot, K=[figure],
                                                ParentTree=pikepdf.Dictionary(Nums=[0, [figure]])))
    figure.P = root
    page.StructParents = 0
    pdf.Root.StructTreeRoot = root
    pdf.Root.MarkInfo = pikepdf.Dictionary(Marked=True)
    save(pdf, output, "tagged_figure")


NAMES = ["writer", "writer_tagged", "img2pdf_jpeg", "img2pdf_jp2", "ps2pdf_inline", "indexed", "bilevel",
         "soft_mask", "logo", "tagged_figure"]


def main():
    output = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as work:
        make_writer(output, work)
        make_img2pdf(output, work)
        make_ps2pdf(output, work)
    make_pikepdf(output)
    for name in NAMES:
        listing = subprocess.run(["pdfimages", "-list", os.path.join(output, name + ".pdf")], env=ENVIRONMENT,
                                 check=True, capture_output=True).stdout
        with open(os.path.join(output, name + ".pdfimages"), "wb") as out:
            out.write(listing)


if __name__ == "__main__":
    main()

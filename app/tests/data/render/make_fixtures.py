#!/usr/bin/python3
"""Makes the render fixtures of this directory and their reference images.

  draw_shapes.pdf     LibreOffice Draw export of draw_shapes.fodg: filled and
                      stroked rectangles (light and dark, small and large),
                      lines and polygons
  draw_lines.pdf      LibreOffice Draw export of draw_lines.fodg: solid,
                      dashed, dotted and dash-dot lines and zig-zag polylines
                      in several widths with mitred and round joins and
                      arrow heads, slanted lines, and a dashed, filled closed
                      curve
  calc_cells.pdf      LibreOffice Calc export of calc_cells.xlsx (written with
                      openpyxl): cells with thin, thick, dashed and dotted
                      borders and alternating fills, drawn under the page's
                      clip
  plot_lines.pdf      a matplotlib figure without text: lines in the four line
                      styles and several widths, mitred and round joins, an
                      area filled under a curve, markers and a dotted grid
  impress_pictures.pdf
                      LibreOffice Impress export of impress_pictures.fodp: an
                      embedded PNG and an embedded JPEG picture on a coloured
                      rectangle
  jpeg_rgb.pdf, jpeg_gray.pdf, jpeg_cmyk.pdf, jpeg2000.pdf
                      img2pdf pages of one RGB, grey and CMYK JPEG (written by
                      Pillow) and one JPEG 2000 (opj_compress)
  stencil_mask.pdf    a 1-bit /ImageMask painted in red
  soft_mask.pdf       an RGB image with a DeviceGray /SMask over a grey
                      rectangle
  bit_depths.pdf      Flate images of 1, 4 and 16 bits per component, grey and
                      RGB, one depth a page
  shapes.pdf          rectangles drawn with `re`: filled light and dark,
                      below and above 5000 square points, stroked, and lines
  letter.pdf          a US letter page with shapes and an image near its top
                      left corner
  letter_rotated.pdf  the same page turned with `qpdf --rotate=+90`
  zero_size.pdf       a page whose /MediaBox is [0 0 0 0]
  clipped_paint.pdf   written by hand: a filled path, an image and a line
                      of text, each painted across its page under a clip
                      that holds only part of it
  text_clipped.pdf    written by hand: a fill and a shading painted under
                      clips made by text in the clipping render modes
  oversized.pdf       a page of 5000 x 5000 points

Every page of the drawn fixtures has a reference NAME.pN.pgm (N from 0):
`pdftoppm -r 50 -gray` of that page, binary PGM. references.tsv lists each
page with the pixel size the page has at 50 dpi (its box times 50/72,
rounded half away from zero, turned by its /Rotate) and whether its pixels
are compared with the reference ("pixels") or only its size ("size").
The tests read only the PDFs, the PGMs and the list, so only this script
needs LibreOffice, img2pdf, opj_compress, Pillow, pikepdf, openpyxl,
matplotlib, qpdf and poppler-utils.

Usage: make_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import base64
import io
import math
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
PROFILE = "file:///tmp/lo-profile-render"
REFERENCE_DPI = 50
# Most drawings lie on the pixel grid of the references, and their images
# are enlarged by whole pixels: pdftoppm and zarn sample an image edge that
# falls inside a pixel differently, and that difference is not what the
# references are for.
PIXEL_PT = 72 / REFERENCE_DPI
PIXEL_CM = 2.54 / REFERENCE_DPI


def run(command, cwd):
    subprocess.run(command, cwd=cwd, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def soffice_pdf(source, work):
    run(["soffice", "-env:UserInstallation=" + PROFILE, "--headless", "--convert-to", "pdf", "--outdir", work,
         source], work)
    return os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".pdf")


def photo(width, height, mode="RGB"):
    """A smooth colour field with a few soft waves."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 255) // width, (y * 255) // height,
                    int(128 + 100 * math.sin(x / 5) * math.cos(y / 7))) for y in range(height) for x in range(width)])
    return image.convert(mode)


def encoded(image, kind, **options):
    out = io.BytesIO()
    image.save(out, kind, **options)
    return out.getvalue()


# LibreOffice flat XML: the page size, the graphic styles and the shapes.

NAMESPACES = """xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink\""""


def graphic_style(name, fill=None, stroke=None, width_cm=0.05):
    fill_part = f'draw:fill="solid" draw:fill-color="{fill}"' if fill else 'draw:fill="none"'
    stroke_part = (f'draw:stroke="solid" svg:stroke-color="{stroke}" svg:stroke-width="{width_cm}cm"'
                   if stroke else 'draw:stroke="none"')
    return (f'<style:style style:name="{name}" style:family="graphic"><style:graphic-properties {fill_part} '
            f'{stroke_part} draw:shadow="hidden" draw:textarea-vertical-align="middle"/></style:style>')


def flat_document(mimetype, body_tag, width_cm, height_cm, styles, shapes):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document {NAMESPACES} office:version="1.3" office:mimetype="{mimetype}">
<office:styles/>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm"
 fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="{width_cm}cm" fo:page-height="{height_cm}cm"
 style:print-orientation="landscape"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:fill="none"
 draw:background-size="full"/></style:style>
{"".join(styles)}
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1" draw:style-name="dp1"/>
</office:master-styles>
<office:body><office:{body_tag}><draw:page draw:name="page1" draw:style-name="dp1" draw:master-page-name="Default">
{"".join(shapes)}
</draw:page></office:{body_tag}></office:body></office:document>
"""


def rect(style, x, y, w, h):
    return f'<draw:rect draw:style-name="{style}" svg:x="{x}cm" svg:y="{y}cm" svg:width="{w}cm" svg:height="{h}cm"/>'


def line(style, x1, y1, x2, y2):
    return f'<draw:line draw:style-name="{style}" svg:x1="{x1}cm" svg:y1="{y1}cm" svg:x2="{x2}cm" svg:y2="{y2}cm"/>'


def polygon(style, x, y, w, h, points):
    # Points in hundredths of a millimetre inside the shape's own box.
    scaled = " ".join(f"{int(px * 1000)},{int(py * 1000)}" for px, py in points)
    return (f'<draw:polygon draw:style-name="{style}" svg:x="{x}cm" svg:y="{y}cm" svg:width="{w}cm" '
            f'svg:height="{h}cm" svg:viewBox="0 0 {int(w * 1000)} {int(h * 1000)}" draw:points="{scaled}"/>')


def picture(x, y, w, h, data):
    return (f'<draw:frame draw:style-name="plain" svg:x="{x}cm" svg:y="{y}cm" svg:width="{w}cm" svg:height="{h}cm">'
            f'<draw:image><office:binary-data>{base64.b64encode(data).decode()}</office:binary-data></draw:image>'
            f'</draw:frame>')


def draw_document():
    styles = [
        graphic_style("light", fill="#ffe680"),
        graphic_style("light_edged", fill="#b4d2f0", stroke="#204a87", width_cm=0.1),
        graphic_style("dark", fill="#1a1a1a"),
        graphic_style("navy", fill="#203060"),
        graphic_style("outline", stroke="#a40000", width_cm=0.08),
        graphic_style("thin", stroke="#000000", width_cm=0.02),
        graphic_style("thick", stroke="#4e9a06", width_cm=0.25),
        graphic_style("green", fill="#73d216"),
        graphic_style("purple", fill="#5c3566", stroke="#000000", width_cm=0.05),
    ]
    shapes = [
        rect("light", 0.8, 0.8, 2.0, 1.5),          # about 2400 square points
        rect("light_edged", 3.5, 0.8, 8.0, 4.0),    # about 25,000 square points
        rect("dark", 12.3, 0.8, 2.0, 2.0),          # about 3200 square points
        rect("navy", 0.8, 5.5, 6.0, 3.0),           # about 18,000 square points
        rect("outline", 12.3, 3.5, 3.0, 2.0),
        line("thin", 0.8, 4.0, 3.0, 4.0),
        line("thin", 0.8, 4.5, 3.0, 4.6),
        line("thick", 8.0, 5.5, 15.0, 11.0),
        line("thick", 7.5, 5.5, 7.5, 11.2),
        polygon("green", 8.5, 6.0, 3.0, 2.5, [(0, 2.5), (1.5, 0), (3.0, 2.5)]),
        polygon("purple", 0.8, 9.0, 6.0, 2.5, [(0, 0), (6.0, 0), (6.0, 2.5), (3.0, 1.0), (0, 2.5)]),
    ]
    return flat_document("application/vnd.oasis.opendocument.graphics", "drawing", 16, 12,
                         styles + [graphic_style("plain")], shapes)


def impress_document():
    # Flat colour blocks compress better losslessly, so the export keeps this
    # picture as Flate samples; the photograph stays a JPEG, and the picture
    # with an alpha channel becomes a JPEG with a soft mask.
    colours = [(0, 90, 200), (250, 200, 40), (200, 30, 30), (40, 160, 60)]
    blocks = Image.new("RGB", (64, 40))
    blocks.putdata([colours[(x // 8 + y // 8 + (x > y)) % 4] for y in range(40) for x in range(64)])
    translucent = photo(48, 32).convert("RGBA")
    translucent.putalpha(Image.frombytes("L", (48, 32), bytes(255 if x < 24 else 96 for y in range(32) for x in range(48))))
    jpeg = encoded(photo(80, 54), "JPEG", quality=85)

    def cm(*pixels):
        return [round(value * PIXEL_CM, 4) for value in pixels]

    # Each picture sample two reference pixels wide and tall.
    styles = [graphic_style("backdrop", fill="#fcaf3e"), graphic_style("plain")]
    shapes = [
        rect("backdrop", *cm(10, 10, 370, 60)),
        picture(*cm(20, 90, 128, 80), encoded(blocks, "PNG")),
        picture(*cm(200, 90, 160, 108), jpeg),
        picture(*cm(260, 6, 96, 64), encoded(translucent, "PNG")),
    ]
    return flat_document("application/vnd.oasis.opendocument.presentation", "presentation", 20, 12, styles, shapes)


STROKE_DASHES = """<office:styles>
<draw:stroke-dash draw:name="Dash" draw:style="rect" draw:dots1="1" draw:dots1-length="0.4cm" draw:distance="0.2cm"/>
<draw:stroke-dash draw:name="Dot" draw:style="round" draw:dots1="1" draw:dots1-length="0cm" draw:distance="0.15cm"/>
<draw:stroke-dash draw:name="DashDot" draw:style="rect" draw:dots1="1" draw:dots1-length="0.5cm" draw:dots2="1"
 draw:dots2-length="0.05cm" draw:distance="0.15cm"/>
<draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" svg:d="M10 0l-10 30h20z"/>
</office:styles>"""


def draw_lines_document():
    styles = []
    shapes = []
    kinds = [(None, 0.02, "miter", "#000000"), ("Dash", 0.05, "miter", "#c00000"), ("Dot", 0.08, "round", "#0060c0"),
             ("DashDot", 0.03, "miter", "#008000"), ("Dash", 0.15, "round", "#804000"),
             (None, 0.3, "round", "#606060")]
    for index, (dash, width, join, colour) in enumerate(kinds):
        stroke = f'draw:stroke="dash" draw:stroke-dash="{dash}"' if dash else 'draw:stroke="solid"'
        cap = "round" if join == "round" else "butt"
        styles.append(f'<style:style style:name="s{index}" style:family="graphic"><style:graphic-properties '
                      f'draw:fill="none" {stroke} svg:stroke-color="{colour}" svg:stroke-width="{width}cm" '
                      f'draw:stroke-linejoin="{join}" svg:stroke-linecap="{cap}" draw:marker-end="Arrow" '
                      f'draw:marker-end-width="0.3cm"/></style:style>')
        y = 1 + index * 1.2
        shapes.append(line(f"s{index}", 1, y, 9, y))
        points = " ".join(f"{i * 1000},{(i % 2) * 800}" for i in range(8))
        shapes.append(f'<draw:polyline draw:style-name="s{index}" svg:x="10cm" svg:y="{y - 0.4}cm" '
                      f'svg:width="7cm" svg:height="0.8cm" svg:viewBox="0 0 7000 800" draw:points="{points}"/>')
        shapes.append(line(f"s{index}", 1 + index, 9, 3 + index * 2, 13))
    styles.append('<style:style style:name="curve" style:family="graphic"><style:graphic-properties '
                  'draw:fill="solid" draw:fill-color="#ffe0a0" draw:stroke="dash" draw:stroke-dash="Dash" '
                  'svg:stroke-color="#000000" svg:stroke-width="0.04cm"/></style:style>')
    shapes.append('<draw:path draw:style-name="curve" svg:x="12cm" svg:y="9cm" svg:width="6cm" svg:height="5cm" '
                  'svg:viewBox="0 0 6000 5000" svg:d="M0 2500C0 0 6000 0 6000 2500 6000 5000 0 5000 0 2500z"/>')
    document = flat_document("application/vnd.oasis.opendocument.graphics", "drawing", 20, 15, styles, shapes)
    return document.replace("<office:styles/>", STROKE_DASHES)


def make_calc(output, work):
    import openpyxl
    from openpyxl.styles import Border, PatternFill, Side

    book = openpyxl.Workbook()
    sheet = book.active
    sides = [Side(style="thin", color="404040"), Side(style="thick", color="000080"),
             Side(style="dashed", color="800000"), Side(style="dotted", color="006000")]
    fills = [PatternFill("solid", fgColor="DDEEFF"), PatternFill("solid", fgColor="FFF2CC")]
    for row in range(1, 13):
        for column in range(1, 7):
            side = sides[(row // 3 + column) % len(sides)]
            cell = sheet.cell(row=row, column=column)
            cell.border = Border(left=side, right=side, top=side, bottom=side)
            cell.fill = fills[(row + column) % 2]
    source = os.path.join(work, "calc_cells.xlsx")
    book.save(source)
    shutil.copy(soffice_pdf(source, work), os.path.join(output, "calc_cells.pdf"))
    return ["calc_cells"]


def make_plot(output):
    import matplotlib
    matplotlib.use("pdf")
    matplotlib.rcParams["pdf.compression"] = 9
    from matplotlib import pyplot

    # Lines of 1.5 points and more: at the references' 50 dpi a thinner line
    # is a fraction of a pixel, which pdftoppm widens to a whole one and
    # zarn draws as partial coverage, and that alone would fill the bound.
    matplotlib.rcParams["axes.linewidth"] = 2
    figure, axes = pyplot.subplots(figsize=(7, 5))
    xs = [i / 25 for i in range(251)]
    for index, style in enumerate(["-", "--", ":", "-."]):
        axes.plot(xs, [math.sin(x + index) + index * 0.6 for x in xs], linestyle=style, linewidth=1.5 + index,
                  solid_joinstyle="round" if index % 2 else "miter")
    axes.fill_between(xs, [math.cos(x) * 0.3 - 1.5 for x in xs], -2.2, alpha=0.4)
    axes.plot(xs[::25], [0.2 * x - 1 for x in xs[::25]], "o", markersize=7)
    axes.plot(xs[::20], [0.1 * x + 2.8 for x in xs[::20]], "s", markersize=7, markeredgewidth=1.5,
              markerfacecolor="none")
    axes.grid(True, linestyle=":", linewidth=1.5)
    # No text: the page measures the drawing of paths.
    axes.set_xticklabels([])
    axes.set_yticklabels([])
    figure.savefig(os.path.join(output, "plot_lines.pdf"), metadata={"CreationDate": None})
    pyplot.close(figure)
    return ["plot_lines"]


def make_libreoffice(output, work):
    made = []
    documents = (("draw_shapes.fodg", draw_document()), ("draw_lines.fodg", draw_lines_document()),
                 ("impress_pictures.fodp", impress_document()))
    for name, text in documents:
        source = os.path.join(output, name)
        with open(source, "w", encoding="utf-8") as out:
            out.write(text)
        pdf = soffice_pdf(source, work)
        target = os.path.join(output, os.path.basename(pdf))
        shutil.copy(pdf, target)
        made.append(os.path.splitext(name)[0])
    return made


def make_img2pdf(output, work):
    sources = {
        # At 25 dpi a sample is two reference pixels.
        "jpeg_rgb": ("jpg", encoded(photo(80, 60), "JPEG", quality=85, dpi=(25, 25))),
        "jpeg_gray": ("jpg", encoded(photo(75, 50, "L"), "JPEG", quality=85, dpi=(25, 25))),
        "jpeg_cmyk": ("jpg", encoded(photo(60, 60, "CMYK"), "JPEG", quality=85, dpi=(25, 25))),
    }
    for name, (extension, data) in sources.items():
        source = os.path.join(work, f"{name}.{extension}")
        with open(source, "wb") as out:
            out.write(data)
        run(["img2pdf", "-o", os.path.join(output, name + ".pdf"), source], work)
    # opj_compress takes a PPM; img2pdf reads no resolution from the codestream
    # box, so the page size is given.
    ppm = os.path.join(work, "jpeg2000.ppm")
    photo(70, 50).save(ppm)
    jp2 = os.path.join(work, "jpeg2000.jp2")
    run(["opj_compress", "-i", ppm, "-o", jp2, "-r", "20"], work)
    run(["img2pdf", "--imgsize", f"{70 * 2 * PIXEL_PT:.2f}ptx{50 * 2 * PIXEL_PT:.2f}pt", "-o", os.path.join(output, "jpeg2000.pdf"), jp2], work)
    return list(sources) + ["jpeg2000"]


# pikepdf pages: images as Flate XObjects, shapes as content operators.

def image_xobject(pdf, width, height, data, colour_space, bits, **extra):
    image = pikepdf.Stream(pdf, zlib.compress(data))
    image.Type = pikepdf.Name.XObject
    image.Subtype = pikepdf.Name.Image
    image.Width = width
    image.Height = height
    if colour_space is not None:
        image.ColorSpace = colour_space
    image.BitsPerComponent = bits
    image.Filter = pikepdf.Name.FlateDecode
    for key, value in extra.items():
        image[pikepdf.Name("/" + key)] = value
    return pdf.make_indirect(image)


GRID_PAGE = (0, 0, 140 * PIXEL_PT, 140 * PIXEL_PT)


def add_page(pdf, content, xobjects=None, box=GRID_PAGE, on_grid=True):
    """A page of `box`; with `on_grid` its content counts in reference
    pixels from the lower left corner."""
    if on_grid:
        content = f"{PIXEL_PT} 0 0 {PIXEL_PT} 0 0 cm ".encode() + content
    resources = pikepdf.Dictionary(XObject=pikepdf.Dictionary(xobjects or {}))
    page = pikepdf.Dictionary(Type=pikepdf.Name.Page, MediaBox=list(box), Resources=resources,
                              Contents=pdf.make_stream(content))
    pdf.pages.append(pikepdf.Page(page))


def save(pdf, output, name):
    pdf.save(os.path.join(output, name + ".pdf"), static_id=True)


def packed(samples, bits, row_length):
    """Packs rows of `row_length` samples of `bits` bits each, rows padded to whole bytes."""
    out = bytearray()
    for start in range(0, len(samples), row_length):
        if bits == 16:
            for sample in samples[start:start + row_length]:
                out += sample.to_bytes(2, "big")
            continue
        value, filled = 0, 0
        for sample in samples[start:start + row_length]:
            value = (value << bits) | sample
            filled += bits
            if filled == 8:
                out.append(value)
                value, filled = 0, 0
        if filled:
            out.append(value << (8 - filled))
    return bytes(out)


def gradient_samples(width, height, components, maximum):
    """Ramps across and down (grey: their mean), a checker at one bit."""
    samples = []
    for y in range(height):
        for x in range(width):
            if maximum == 1:
                samples += [(x // 3 + y // 2) % 2] * components
                continue
            values = ((x * maximum) // (width - 1), (y * maximum) // (height - 1),
                      ((x + y) * maximum) // (width + height - 2))
            samples += values[:components] if components == 3 else [(values[0] + values[1]) // 2]
    return samples


def make_pikepdf(output):
    made = []

    pdf = pikepdf.new()
    rows = [[1 if (x - 16) ** 2 + (y - 16) ** 2 > 196 and (x // 4 + y // 4) % 3 else 0 for x in range(48)]
            for y in range(32)]
    mask = image_xobject(pdf, 48, 32, packed(sum(rows, []), 1, 48), None, 1, ImageMask=True)
    add_page(pdf, b"0.8 0.1 0.1 rg q 96 0 0 64 22 38 cm /M Do Q", {"/M": mask})
    save(pdf, output, "stencil_mask")
    made.append("stencil_mask")

    pdf = pikepdf.new()
    alpha = image_xobject(pdf, 32, 32, bytes(min(255, (x + y) * 4) for y in range(32) for x in range(32)),
                          pikepdf.Name.DeviceGray, 8)
    colour = bytes(v for y in range(32) for x in range(32) for v in (x * 8, y * 8, 200))
    image = image_xobject(pdf, 32, 32, colour, pikepdf.Name.DeviceRGB, 8, SMask=alpha)
    add_page(pdf, b"0.5 g 10 10 120 40 re f q 96 0 0 96 22 30 cm /Im0 Do Q", {"/Im0": image})
    save(pdf, output, "soft_mask")
    made.append("soft_mask")

    pdf = pikepdf.new()
    for bits, spaces in ((1, ("DeviceGray",)), (4, ("DeviceGray", "DeviceRGB")), (16, ("DeviceGray", "DeviceRGB"))):
        maximum = (1 << bits) - 1
        xobjects, content = {}, b""
        for slot, space in enumerate(spaces):
            components = 3 if space == "DeviceRGB" else 1
            width, height = 24, 16
            data = packed(gradient_samples(width, height, components, maximum), bits, width * components)
            name = f"/Im{slot}"
            xobjects[name] = image_xobject(pdf, width, height, data, pikepdf.Name("/" + space), bits)
            content += f"q 96 0 0 64 22 {72 - slot * 68} cm {name} Do Q ".encode()
        add_page(pdf, content, xobjects)
    save(pdf, output, "bit_depths")
    made.append("bit_depths")

    pdf = pikepdf.new()
    add_page(pdf, b"1 0.9 0.5 rg 6 98 35 28 re f "             # light, about 2000 square points
             b"0.6 0.8 0.95 rg 50 78 84 56 re f "            # light, about 9800 square points
             b"0.1 0.1 0.1 rg 6 56 35 28 re f "              # dark, about 2000 square points
             b"0.15 0.2 0.4 rg 50 14 84 50 re f "            # dark blue, about 8700 square points
             b"0.6 0 0 RG 2 w 10 14 26 26 re S "
             b"0 G 1 w 6 6.5 m 134 6.5 l S 0 0.5 0 RG 3 w 45.5 70 m 45.5 136 l S 1 w 6 136 m 40 90 l S")
    save(pdf, output, "shapes")
    made.append("shapes")

    pdf = pikepdf.new()
    image = image_xobject(pdf, 32, 24, bytes(v for y in range(24) for x in range(32) for v in (x * 8, 100, y * 10)),
                          pikepdf.Name.DeviceRGB, 8)
    add_page(pdf, b"0.2 0.4 0.8 rg 36 700 200 56 re f 0.9 0.3 0.1 rg 36 560 80 120 re f "
             b"0 G 2 w 36 540 m 300 540 l S q 160 0 0 120 140 560 cm /Im0 Do Q",
             {"/Im0": image}, box=(0, 0, 612, 792), on_grid=False)
    save(pdf, output, "letter")
    made.append("letter")
    run(["qpdf", "--rotate=+90", os.path.join(output, "letter.pdf"), os.path.join(output, "letter_rotated.pdf")],
        output)
    made.append("letter_rotated")

    for name, box in (("zero_size", (0, 0, 0, 0)), ("oversized", (0, 0, 5000, 5000))):
        pdf = pikepdf.new()
        add_page(pdf, b"0 g 10 10 50 50 re f", box=box, on_grid=False)
        save(pdf, output, name)
    return made


def make_clipped(output):
    """Three 200 x 100 pages, each painting across the page under a clip:
    a filled triangle under a rectangle, a black image under a triangle and
    a line of Helvetica capital I under a rectangle (the plain stems of I
    differ little between faces). Written without pikepdf, so that
    the bytes stay as they are here."""
    pages = [
        b"q 0 0 100 100 re W n 0 g 0 0 m 400 0 l 0 400 l h f Q",
        b"q 0 0 m 200 0 l 0 100 l h W n 200 0 0 100 0 0 cm /Im0 Do Q",
        b"q 0 0 100 100 re W n 0 g BT /F1 16 Tf 10 40 Td (" + b"I" * 40 + b") Tj ET Q",
    ]
    objects = [None, None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
               b"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
               b"/BitsPerComponent 8 /Length 4 >>\nstream\n\x00\x00\x00\x00\nendstream"]
    kids = []
    for content in pages:
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 3 0 R >> "
                       b"/XObject << /Im0 4 0 R >> >> /Contents %d 0 R >>" % len(objects))
        kids.append(len(objects))
    write_hand_pdf(os.path.join(output, "clipped_paint.pdf"), objects, kids)
    return ["clipped_paint"]


def write_hand_pdf(path, objects, kids):
    """Writes the objects, numbered from 1, with the catalog and the page
    tree (of the pages numbered by `kids`) as objects 1 and 2."""
    objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as pdf:
        pdf.write(out)


def make_text_clipped(output):
    """Three 200 x 100 pages painted under clips made by text, "IHI" in
    64-point Helvetica (plain stems, which differ little between faces, and
    gaps between the letters): in mode 7 (clip only) a grey fill over the page,
    then after Q a band at the right that the clip no longer holds; in mode
    4 (fill, then clip) in mid grey, a left-to-right axial shading over the
    page; and a text object in mode 7 that shows nothing, which leaves the
    clip as it was, so the fill after it covers the page. Written without
    pikepdf, so that the bytes stay as they are here."""
    pages = [
        b"q BT /F1 64 Tf 7 Tr 10 25 Td (IHI) Tj ET 0.4 g 0 0 200 100 re f Q 0.4 g 170 0 30 100 re f",
        b"q BT /F1 64 Tf 4 Tr 0.5 g 10 25 Td (IHI) Tj ET /Sh0 sh Q",
        b"q BT /F1 64 Tf 7 Tr () Tj ET 0.3 g 0 0 200 100 re f Q",
    ]
    objects = [None, None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
               b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0] /Function << /FunctionType 2 "
               b"/Domain [0 1] /C0 [0] /C1 [0.8] /N 1 >> /Extend [true true] >>"]
    kids = []
    for content in pages:
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 3 0 R >> "
                       b"/Shading << /Sh0 4 0 R >> >> /Contents %d 0 R >>" % len(objects))
        kids.append(len(objects))
    write_hand_pdf(os.path.join(output, "text_clipped.pdf"), objects, kids)
    return ["text_clipped"]


def pixels_at(points):
    value = points * REFERENCE_DPI / 72
    return int(math.floor(value + 0.5))


# Pages whose pixels are compared with the reference; the other pages of the
# list are checked for their size only, for the reason given.
SIZE_ONLY = {
    # pdftoppm paints an image whose edges lie on pixel boundaries one pixel
    # further left and down than its box, and moves the edges between its
    # samples one column left; on these hard-edged one-bit images that alone
    # is a mean difference above 3.
    ("stencil_mask", 0),
    ("bit_depths", 0),
}


def make_references(output, names):
    rows = []
    for name in names:
        path = os.path.join(output, name + ".pdf")
        with pikepdf.open(path) as pdf:
            for index, page in enumerate(pdf.pages):
                box = [float(v) for v in page.cropbox]
                width, height = pixels_at(box[2] - box[0]), pixels_at(box[3] - box[1])
                if int(page.obj.get("/Rotate", 0)) % 180 == 90:
                    width, height = height, width
                prefix = os.path.join(output, f"{name}.p{index}")
                subprocess.run(["pdftoppm", "-r", str(REFERENCE_DPI), "-gray", "-f", str(index + 1), "-l",
                                str(index + 1), "-singlefile", path, prefix], check=True)
                check = "size" if (name, index) in SIZE_ONLY else "pixels"
                rows.append(f"{name}.pdf\t{index}\t{width}\t{height}\t{check}\n")
    with open(os.path.join(output, "references.tsv"), "w") as out:
        out.write("# file\tpage\twidth\theight\tcheck\n")
        out.writelines(rows)


def main():
    output = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as work:
        names = make_libreoffice(output, work)
        names += make_calc(output, work)
        names += make_img2pdf(output, work)
    names += make_plot(output)
    names += make_pikepdf(output)
    names += make_clipped(output)
    names += make_text_clipped(output)
    make_references(output, names)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the PPTX fixtures of this directory (README.md lists them and the
text each slide should give).

Needs soffice (with Impress), so it is run by hand, never in CI:

    /usr/bin/python3 pptx/tests/data/make_fixtures.py

Three makers:
- LibreOffice from flat ODP decks written here (libreoffice.pptx,
  picture.pptx) and from three of its own presentation templates
  (template_*.pptx);
- libreoffice.pptx with placeholder elements patched in (placeholders.pptx)
  and that file taken to ODP and back by LibreOffice (roundtrip.pptx);
- placeholders.pptx with parts rewritten by zipfile, the hostile ones:
  slides_10001, shapes_100001, offsets_limits, zip_bomb, broken_run. They
  start from the file with placeholders so that their notes are read: a
  notes slide gives text only from its body placeholder.

Every archive is repacked with fixed entry times. Every part of a hostile
file except the bomb's slide stays within the ZIP layer's 100:1 ratio, which
the script checks, so each file reaches the fault it was made for.
"""
import base64
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "expected")
TEMPLATES = "/usr/lib/libreoffice/share/template/common/presnt"
# Small templates with placeholders of several kinds: title and subtitle,
# a slide-number field, and pictures on the masters only.
TEMPLATE_FIXTURES = (("Inspiration", "template_inspiration"), ("Sunset", "template_sunset"),
                     ("Pencil", "template_pencil"))
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
MAX_RATIO = 100
BOMB_PADDING = 30 * 1024 * 1024
I64_NEAR_MAX = 9223372036854775000


# ------------------------------------------------------------ packages

def read_zip(path):
    with zipfile.ZipFile(path) as archive:
        return [(info.filename, archive.read(info)) for info in archive.infolist()]


def write_zip(path, entries, level=9):
    """Writes (name, bytes) pairs deflated, with fixed times."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compresslevel=level)


def repack(source, target, replace=None, level=9):
    """Copies an archive with the parts in `replace` given new bytes."""
    replace = dict(replace or {})
    entries = [(name, replace.pop(name, data)) for name, data in read_zip(source)]
    if replace:
        sys.exit("%s: no parts named %s" % (source, sorted(replace)))
    write_zip(target, entries, level)


def part(path, name):
    with zipfile.ZipFile(path) as archive:
        return archive.read(name).decode()


def worst_ratio(path, skip=()):
    with zipfile.ZipFile(path) as archive:
        return max(info.file_size / max(info.compress_size, 1)
                   for info in archive.infolist() if info.filename not in skip)


def soffice(work, *arguments):
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", *arguments], cwd=work,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def convert(work, source, extension):
    """LibreOffice's conversion of `source` (in `work`) to `extension`; the
    path of the result."""
    soffice(work, "--convert-to", extension, source)
    result = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + "." + extension)
    if not os.path.exists(result):
        sys.exit("soffice did not write " + result)
    return result


def settle(made, name):
    """Repacks a file LibreOffice made into this directory as NAME.pptx."""
    target = os.path.join(HERE, name + ".pptx")
    repack(made, target)
    return target


# ------------------------------------------------------------ flat ODP

NAMESPACES = " ".join('xmlns:%s="%s"' % pair for pair in (
    ("office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"),
    ("style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"),
    ("text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"),
    ("table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"),
    ("draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"),
    ("fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"),
    ("xlink", "http://www.w3.org/1999/xlink"),
    ("dc", "http://purl.org/dc/elements/1.1/"),
    ("meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"),
    ("presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"),
    ("svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"),
))


def flat_odp(title, pages):
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:meta><dc:title>%s</dc:title><meta:initial-creator>Fixture Maker</meta:initial-creator></office:meta>
<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:presentation>
%s
</office:presentation></office:body></office:document>
""" % (NAMESPACES, title, "\n".join(pages))


def text_frame(kind, y, height, inner):
    return ('<draw:frame presentation:class="%s" svg:x="2cm" svg:y="%scm" svg:width="24cm" svg:height="%scm">'
            '<draw:text-box>%s</draw:text-box></draw:frame>' % (kind, y, height, inner))


def bullets(*items):
    return "<text:list>%s</text:list>" % "".join("<text:list-item><text:p>%s</text:p></text:list-item>" % item
                                                 for item in items)


def notes(*paragraphs):
    return ('<presentation:notes><draw:page-thumbnail presentation:class="page" svg:x="2cm" svg:y="2cm" '
            'svg:width="17cm" svg:height="12cm"/>%s</presentation:notes>'
            % text_frame("notes", 15, 10, "".join("<text:p>%s</text:p>" % p for p in paragraphs)))


def table(rows):
    columns = "<table:table-column/>" * len(rows[0])
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(
        "<table:table-cell><text:p>%s</text:p></table:table-cell>" % cell for cell in row) for row in rows)
    return ('<draw:frame svg:x="2cm" svg:y="5cm" svg:width="16cm" svg:height="4cm">'
            '<table:table>%s%s</table:table></draw:frame>' % (columns, body))


def page(number, *content):
    return '<draw:page draw:name="page%d" draw:master-page-name="Default">%s</draw:page>' % (number, "".join(content))


def tiny_png():
    """A 4x3 red PNG."""
    width, height = 4, 3
    rows = b"".join(b"\0" + b"\xff\x00\x00" * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


MAIN_DECK = flat_odp("Fixture deck", [
    page(1,
         text_frame("title", 1, 3, "<text:p>Slide One Title</text:p>"),
         text_frame("outline", 5, 10, bullets(
             "First bullet point",
             'Read the <text:a xlink:type="simple" xlink:href="https://example.org/deck">project page</text:a> today')),
         notes("Note one", "Note two")),
    page(2,
         text_frame("title", 1, 3, "<text:p>Second Slide</text:p>"),
         table([["Cell A1", "Cell B1"], ["Cell A2", "Cell B2"]])),
])

PICTURE_DECK = flat_odp("Picture deck", [
    page(1,
         text_frame("title", 1, 3, "<text:p>Picture Slide</text:p>"),
         '<draw:frame svg:x="2cm" svg:y="5cm" svg:width="4cm" svg:height="3cm"><draw:image><office:binary-data>'
         + base64.b64encode(tiny_png()).decode()
         + "</office:binary-data></draw:image><svg:desc>Red square</svg:desc></draw:frame>",
         text_frame("outline", 9, 3, "<text:p>Caption under the picture</text:p>")),
])


def make_from_fodp(work, source, name):
    path = os.path.join(work, name + ".fodp")
    with open(path, "w") as out:
        out.write(source)
    return settle(convert(work, path, "pptx"), name)


# ------------------------------------------------------------ placeholders

def nth_shape_nvpr(xml, index, placeholder):
    """Puts `placeholder` into the empty p:nvPr of the index-th p:sp."""
    shapes = [m.start() for m in re.finditer(r"<p:sp>", xml)]
    start = shapes[index]
    at = xml.index("<p:nvPr/>", start)
    return xml[:at] + "<p:nvPr>%s</p:nvPr>" % placeholder + xml[at + len("<p:nvPr/>"):]


def make_placeholders(work, source):
    slide1 = part(source, "ppt/slides/slide1.xml")
    slide1 = nth_shape_nvpr(slide1, 0, '<p:ph type="title"/>')
    slide1 = nth_shape_nvpr(slide1, 1, '<p:ph idx="1"/>')
    slide2 = nth_shape_nvpr(part(source, "ppt/slides/slide2.xml"), 0, '<p:ph type="title"/>')
    # The notes slide's first shape is the slide image; the text box after it is the body.
    notes = nth_shape_nvpr(part(source, "ppt/notesSlides/notesSlide1.xml"), 1, '<p:ph type="body" idx="1"/>')
    target = os.path.join(HERE, "placeholders.pptx")
    repack(source, target, {"ppt/slides/slide1.xml": slide1.encode(), "ppt/slides/slide2.xml": slide2.encode(),
                            "ppt/notesSlides/notesSlide1.xml": notes.encode()})
    copy = os.path.join(work, "roundtrip.pptx")
    shutil.copy(target, copy)
    odp = convert(work, copy, "odp")
    os.unlink(copy)
    settle(convert(work, odp, "pptx"), "roundtrip")
    return target


def make_templates(work):
    for template, name in TEMPLATE_FIXTURES:
        copy = os.path.join(work, name + ".otp")
        shutil.copy(os.path.join(TEMPLATES, template + ".otp"), copy)
        settle(convert(work, copy, "pptx"), name)


# ------------------------------------------------------------ hostile files

def hostile(source, name, replace, level=9, bomb=None):
    target = os.path.join(HERE, name + ".pptx")
    repack(source, target, replace, level)
    ratio = worst_ratio(target, skip=(bomb,) if bomb else ())
    if ratio >= MAX_RATIO:
        sys.exit("%s: a part deflates at %.0f:1, past the ZIP layer's limit" % (name, ratio))


def make_slides_10001(source):
    presentation = part(source, "ppt/presentation.xml")
    first = re.search(r'<p:sldId id="256" r:id="(rId\d+)"/>', presentation).group(1)
    ids = "".join('<p:sldId id="%d" r:id="%s"/>' % (256 + i, first) for i in range(10_001))
    presentation = re.sub(r"<p:sldIdLst>.*</p:sldIdLst>", "<p:sldIdLst>%s</p:sldIdLst>" % ids, presentation)
    hostile(source, "slides_10001", {"ppt/presentation.xml": presentation.encode()})


def slide_with_tree(source, shapes):
    """Slide 1 of `source` with its shapes replaced by `shapes`."""
    slide = part(source, "ppt/slides/slide1.xml")
    start = slide.index("<p:sp>")
    end = slide.index("</p:spTree>")
    return (slide[:start] + shapes + slide[end:]).encode()


def text_shape(number, x, y, text):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Shape %d"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
            '<p:spPr><a:xfrm><a:off x="%s" y="%s"/><a:ext cx="1000" cy="1000"/></a:xfrm></p:spPr>'
            "<p:txBody><a:bodyPr/><a:p><a:r><a:t>%s</a:t></a:r></a:p></p:txBody></p:sp>" % (number, number, x, y, text))


def whitespace(seed):
    """An endless deterministic run of single whitespace characters."""
    while True:
        seed = (seed * 6364136223846793005 + 1442695040888963407) % 2**64
        yield " \t\n\r"[(seed >> 33) % 4]


def make_shapes_100001(source):
    # Text in the first shape, the 100,000th and the 100,001st; empty text
    # bodies between them, which still count as shapes. The 100,000th sorts
    # first (smaller y); the 100,001st is past the cap. A whitespace
    # character after every other shape keeps the part under the ratio
    # limit while the file stays small.
    count = 100_001
    noise = whitespace(28)
    shapes = [text_shape(2, 0, 500, "First shape")]
    for i in range(1, count - 2):
        shapes.append("<p:sp><p:txBody/></p:sp>" + (next(noise) if i % 2 else ""))
    shapes.append(text_shape(count, 0, 100, "Last kept shape"))
    shapes.append(text_shape(count + 1, 0, 0, "Shape past the cap"))
    hostile(source, "shapes_100001", {"ppt/slides/slide1.xml": slide_with_tree(source, "".join(shapes))}, level=6)


def group(x, y, child_x, child_y, inner):
    return ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="90" name="Group"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr><a:xfrm><a:off x="%s" y="%s"/><a:ext cx="1" cy="1"/><a:chOff x="%s" y="%s"/>'
            '<a:chExt cx="1" cy="1"/></a:xfrm></p:grpSpPr>%s</p:grpSp>' % (x, y, child_x, child_y, inner))


def make_offsets_limits(source):
    high, low = I64_NEAR_MAX, -I64_NEAR_MAX
    shapes = "".join((
        # off - chOff passes the top of the range in both axes.
        group(high, high, low, low, text_shape(10, high, 1000, "Clamped high")),
        # ... and the bottom.
        group(low, low, high, high, text_shape(11, low, -5, "Clamped low")),
        # One past each end of the range: read as 0.
        text_shape(12, "9223372036854775808", "-9223372036854775809", "Out of range"),
        text_shape(13, 1000, 2000, "Plain shape"),
        # A group in a group: the inner difference (1000, 1000) is added
        # first, then the outer one (500, 1500).
        group(1000, 2000, 500, 500, group(2000, 2000, 1000, 1000, text_shape(14, 100, 200, "Nested shape"))),
    ))
    hostile(source, "offsets_limits", {"ppt/slides/slide1.xml": slide_with_tree(source, shapes)})


def make_zip_bomb(source):
    slide = part(source, "ppt/slides/slide1.xml").replace("</p:spTree>", " " * BOMB_PADDING + "</p:spTree>")
    hostile(source, "zip_bomb", {"ppt/slides/slide1.xml": slide.encode()}, bomb="ppt/slides/slide1.xml")
    if worst_ratio(os.path.join(HERE, "zip_bomb.pptx")) < MAX_RATIO:
        sys.exit("zip_bomb: the slide part is within the ratio limit")


def make_broken_run(source):
    slide = part(source, "ppt/slides/slide1.xml")
    closed = "<a:t>project page</a:t></a:r>"
    if closed not in slide:
        sys.exit("broken_run: the link run was not found in slide 1")
    # The end tag of the run's text lacks its ">": a syntax fault, which
    # fails the slide.
    slide = slide.replace(closed, "<a:t>project page</a:t</a:r>")
    hostile(source, "broken_run", {"ppt/slides/slide1.xml": slide.encode()})


# ------------------------------------------------------------ checks

def slide_texts(path):
    """The a:t texts of each slide part, for a look at what was made."""
    with zipfile.ZipFile(path) as archive:
        names = sorted((n for n in archive.namelist() if re.fullmatch(r"ppt/slides/slide\d+\.xml", n)),
                       key=lambda n: int(re.search(r"\d+", n).group()))
        return [re.findall(r"<a:t>([^<]*)</a:t>", archive.read(n).decode()) for n in names]


def all_text(path):
    """Every a:t text of the slide and notes parts, joined."""
    with zipfile.ZipFile(path) as archive:
        return "".join("".join(re.findall(r"<a:t>([^<]*)</a:t>", archive.read(n).decode()))
                       for n in archive.namelist() if re.fullmatch(r"ppt/(slides/slide|notesSlides/notesSlide)\d+\.xml", n))


def check_expected():
    """Each line of expected/NAME.txt must occur in NAME.pptx's text."""
    for name in sorted(os.listdir(EXPECTED)):
        text = all_text(os.path.join(HERE, name[:-4] + ".pptx"))
        with open(os.path.join(EXPECTED, name)) as lines:
            for line in filter(None, lines.read().split("\n")):
                if line not in text:
                    print("expected/%s: %r is not in the file" % (name, line))


def main():
    if not shutil.which("soffice"):
        sys.exit("soffice is needed")
    with tempfile.TemporaryDirectory(prefix="pptx_fixtures.") as work:
        source = make_from_fodp(work, MAIN_DECK, "libreoffice")
        make_from_fodp(work, PICTURE_DECK, "picture")
        source = make_placeholders(work, source)
        make_templates(work)
    make_slides_10001(source)
    make_shapes_100001(source)
    make_offsets_limits(source)
    make_zip_bomb(source)
    make_broken_run(source)
    for name in sorted(os.listdir(HERE)):
        if name.endswith(".pptx"):
            path = os.path.join(HERE, name)
            texts = slide_texts(path) if os.path.getsize(path) < 100_000 and name != "zip_bomb.pptx" else "-"
            print("%-24s %7d  %s" % (name, os.path.getsize(path), texts if len(str(texts)) < 200 else "..."))
    check_expected()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/.

Small, valid or mildly damaged inputs that reach the main paths of each
target; the fuzzer mutates from there. Needs qpdf for the object-stream and
cross-reference-stream files. Run from anywhere; rewrites the seed files it
owns and leaves others alone.
"""
import base64
import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))


def pdf_of_objects(objects):
    """A PDF of the object bodies `objects`, numbered from 1, the first the
    catalog, with a cross-reference table."""
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def repeated_form_pdf(form_content, repeats=400):
    """A one-page PDF whose content draws one Form XObject `repeats` times."""
    content = b"/F0 Do " * repeats
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /XObject << /F0 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Length %d >>\nstream\n" % len(form_content)
        + form_content + b"\nendstream",
    ]
    return pdf_of_objects(objects)


def function_shadings_pdf():
    """A one-page PDF painting shadings whose colour functions are sampled
    (type 0), PostScript calculator programs (type 4) and a stitching of
    both, and a function-based shading (type 1) of two inputs."""
    def stream(entries, data):
        return b"<< %s /Length %d >>\nstream\n" % (entries, len(data)) + data + b"\nendstream"
    sampled = stream(b"/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /BitsPerSample 8 /Size [3]",
                     bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
    program = stream(b"/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
                     b"{ dup 0.5 lt { 2 mul 0 1 } { 1 exch sub 2 mul 1 0 } ifelse }")
    plane = stream(b"/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
                   b"{ 2 copy mul 3 1 roll 360 mul sin abs exch }")
    content = b"q 0 0 100 100 re W n /A sh Q q 100 0 100 100 re W n /R sh Q q 0 100 100 100 re W n /S sh Q " \
              b"q 100 0 0 100 100 100 cm /F sh Q"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Shading <<"
        b" /A << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function 5 0 R >>"
        b" /R << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [150 50 0 150 50 50] /Function 6 0 R >>"
        b" /S << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 100 0 200] /Function << /FunctionType 3"
        b" /Domain [0 1] /Functions [5 0 R 6 0 R] /Bounds [0.5] /Encode [0 1 1 0] >> >>"
        b" /F << /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Function 7 0 R >> >> >> >>",
        stream(b"", content),
        sampled,
        program,
        plane,
    ]
    return pdf_of_objects(objects)


def write(target, name, data):
    directory = os.path.join(ROOT, "corpus", target)
    os.makedirs(directory, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- lexer
LEXER = {
    "object": "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
    "strings": "(plain) (nested (paren) \\) \\( ) (esc \\n\\r\\t\\b\\f\\\\ \\101\\7\\x) (line\\\ncont)",
    "hex": "<48656C6C6F> <4 8 6> <ABC> <> <zz>",
    "names": "/Name /A#20B /#41#4 /  /Type/Page/Font#2FX",
    "numbers": "0 -1 +3 .5 -.5 4. 1.2.3 --4 12345678901234567890 -0 00012 3e5",
    "comments": "%PDF-1.7\n%\xe2\xe3\xcf\xd3\r\n1 % trailing\r2\n%%EOF",
    "content": "BT /F1 12 Tf 72 712 Td (Hello) Tj [(A) -120 (B)] TJ ET q 1 0 0 1 0 0 cm Q",
    "stream": "<< /Length 5 >>\nstream\nhello\nendstream\nendobj",
    "stream_crlf": "<< /Length 99 >>\r\nstream\r\nabc endstreamx endstream\r\n",
    "garbage": ">>>} ) \x00\x01\xff <<< ]] {}",
    "keywords": "true false null obj endobj stream endstream R xref trailer startxref",
    "unterminated_string": "(never (closed",
}

# --------------------------------------------------------------- objects
OBJECTS = {
    "dict": "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Rotate 90 >>",
    "array": "[1 2.5 (s) <41> /N true false null [[]] << >> 3 0 R]",
    "stream": "<< /Length 11 /Filter /FlateDecode >>\nstream\nhello world\nendstream",
    "stream_bad_length": "<< /Length 400 >>\nstream\nshort\nendstream\n<< /A 1 >>",
    "stream_indirect_length": "<< /Length 7 0 R >>\nstream\nabcdef\nendstream",
    "stream_no_length": "<< >>\nstream\r\n12345\r\nendstream",
    "refs": "[1 0 R 2 5 R 0 0 R -1 0 R 4294967296 0 R 1 65536 R 1 0]",
    "unterminated": "<< /A [1 2 << /B (x",
    "deep": "[" * 40 + "]" * 40,
    "many": " ".join(str(i) for i in range(200)),
    "escapes": "<< /N#41me (a\\)b) /H <fe ff 00 41> /E () >>",
    "reals": "[3.14 -0.0 .000001 1e10 99999999999999999999.5]",
}

# ----------------------------------------------------------------- PDFs


class Pdf:
    """Builds a small PDF with correct offsets, like the test helper does."""

    def __init__(self, header="%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"):
        self.out = header
        self.offsets = {}

    def obj(self, number, body):
        self.offsets[number] = len(self.out)
        self.out += "%d 0 obj\n%s\nendobj\n" % (number, body)

    def stream(self, number, data, extra=""):
        self.obj(number, "<< /Length %d %s >>\nstream\n%s\nendstream" % (len(data), extra, data))

    def table(self, trailer_extra="", numbers=None):
        at = len(self.out)
        numbers = sorted(self.offsets) if numbers is None else numbers
        size = max(numbers) + 1
        self.out += "xref\n0 %d\n0000000000 65535 f \n" % size
        for n in range(1, size):
            if n in self.offsets:
                self.out += "%010d 00000 n \n" % self.offsets[n]
            else:
                self.out += "0000000000 00001 f \n"
        self.out += "trailer\n<< /Size %d /Root 1 0 R %s >>\nstartxref\n%d\n%%%%EOF\n" % (size, trailer_extra, at)
        return at


def basic_pdf(text="Hello"):
    pdf = Pdf()
    pdf.obj(1, "<< /Type /Catalog /Pages 2 0 R >>")
    pdf.obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    pdf.obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> >>")
    pdf.stream(4, "BT /F1 12 Tf 20 100 Td (%s) Tj ET" % text)
    pdf.obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    return pdf


def pdfs():
    out = {}
    pdf = basic_pdf()
    pdf.table("/Info << /Title (Seed) >>")
    out["classic.pdf"] = pdf.out

    # An incremental update that redefines the content stream.
    first = pdf.out
    start = len(first)
    pdf2 = Pdf(first)
    pdf2.stream(4, "BT /F1 12 Tf 20 100 Td (Updated) Tj ET")
    prev = first.rindex("xref")
    at = len(pdf2.out)
    pdf2.out += "xref\n4 1\n%010d 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        pdf2.offsets[4], prev, at)
    assert start <= pdf2.offsets[4]
    out["incremental.pdf"] = pdf2.out

    # Broken startxref: only the repair scan reads it.
    broken = basic_pdf().out + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n999999\n%%EOF\n"
    out["bad_startxref.pdf"] = broken

    # No xref and no trailer at all.
    out["no_xref.pdf"] = basic_pdf().out

    # Table rows shifted: offsets point a few bytes off.
    shifted = basic_pdf()
    at = shifted.table()
    text = shifted.out
    text = text.replace("%010d 00000 n" % shifted.offsets[3], "%010d 00000 n" % (shifted.offsets[3] + 3))
    out["shifted_offsets.pdf"] = text

    # A truncated file.
    out["truncated.pdf"] = pdf.out[: len(pdf.out) * 2 // 3]

    # qpdf rewrites: object streams with a cross-reference stream, and a
    # compressed, predictor-encoded xref stream.
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.pdf")
        with open(src, "wb") as f:
            f.write(pdf.out.encode("latin-1"))
        for name, args in {
            "objstm.pdf": ["--object-streams=generate"],
            "objstm_uncompressed.pdf": ["--object-streams=generate", "--compress-streams=n", "--qdf"],
            "objstm_predictor.pdf": ["--object-streams=generate", "--stream-data=uncompress"],
        }.items():
            dst = os.path.join(tmp, name)
            subprocess.run(["qpdf", "--static-id", *args, src, dst], check=True)
            with open(dst, "rb") as f:
                out[name] = f.read().decode("latin-1")

    # Encrypted copies, opened with the empty user password (and one whose
    # user password is not empty, so opening fails).
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.pdf")
        with open(src, "wb") as f:
            f.write(pdf.out.encode("latin-1"))
        for name, args in {
            "rc4_40.pdf": ["--allow-weak-crypto", "--encrypt", "", "owner", "40", "--"],
            "rc4_128.pdf": ["--allow-weak-crypto", "--encrypt", "", "owner", "128", "--use-aes=n", "--"],
            "aes_128.pdf": ["--encrypt", "", "owner", "128", "--use-aes=y", "--"],
            "aes_256_objstm.pdf": ["--object-streams=generate", "--encrypt", "", "owner", "256", "--"],
            "aes_256_user_password.pdf": ["--encrypt", "user", "owner", "256", "--"],
        }.items():
            dst = os.path.join(tmp, name)
            subprocess.run(["qpdf", "--static-id", "--static-aes-iv", *args, src, dst], check=True)
            with open(dst, "rb") as f:
                out["encrypted_" + name] = f.read().decode("latin-1")

    # A cross-reference stream whose /Prev points into the middle of a file.
    damaged = out["objstm.pdf"]
    cut = damaged.index("stream") + 20
    out["objstm_damaged.pdf"] = damaged[:cut] + "\x00garbage\x00" + damaged[cut + 9:]
    return out


# ---------------------------------------------------------------- filters
# Header layout (see run_filter_chain): byte 0 = steps - 1 | 4 for small
# limits; per step 7 bytes: filter, predictor, colors, bpc, columns hi, lo,
# flags.
FILTER = {"Fl": 1, "LZW": 3, "A85": 5, "AHx": 7, "RL": 9, "CCF": 10, "DCT": 12, "JBIG2Decode": 13, "Bogus": 16}
BPC8 = 3  # index of 8 in the bit-depth table


def step(name, predictor=1, colors=1, bpc=BPC8, columns=1, flags=0x01):
    return bytes([FILTER[name], predictor, colors, bpc, columns >> 8, columns & 0xFF, flags])


def chain(steps, data, small=False):
    return bytes([(len(steps) - 1) | (4 if small else 0)]) + b"".join(steps) + data


def lzw_encode(data, early_change=1):
    """Plain LZW with 9-12 bit codes, clear and end-of-data codes."""
    table = {bytes([i]): i for i in range(256)}
    next_code, width = 258, 9
    bits, nbits = 0, 0
    out = bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits = (bits << width) | code
        nbits += width
        while nbits >= 8:
            nbits -= 8
            out.append((bits >> nbits) & 0xFF)

    emit(256)
    w = b""
    for byte in data:
        wc = w + bytes([byte])
        if wc in table:
            w = wc
            continue
        emit(table[w])
        table[wc] = next_code
        next_code += 1
        if next_code + early_change >= (1 << width) and width < 12:
            width += 1
        w = bytes([byte])
    if w:
        emit(table[w])
    emit(257)
    if nbits:
        out.append((bits << (8 - nbits)) & 0xFF)
    return bytes(out)


def png_rows(rows, columns):
    out = b""
    for i, row in enumerate(rows):
        kind = i % 5
        out += bytes([kind]) + bytes(row[:columns])
    return out


def run_length(data):
    out = bytearray()
    out += bytes([len(data) - 1]) + data
    out += bytes([257 - 20, ord("x")])
    out.append(128)
    return bytes(out)


def filters():
    text = b"The quick brown fox jumps over the lazy dog. " * 8
    rows = [bytes((r * 7 + c) & 0xFF for c in range(12)) for r in range(6)]
    return {
        "flate": chain([step("Fl")], zlib.compress(text)),
        "flate_png": chain([step("Fl", predictor=12, columns=12)], zlib.compress(png_rows(rows, 12))),
        "flate_tiff": chain([step("Fl", predictor=2, colors=3, columns=4)], zlib.compress(bytes(range(96)))),
        "flate_truncated": chain([step("Fl")], zlib.compress(text)[:40]),
        "lzw": chain([step("LZW")], lzw_encode(text)),
        "lzw_late": chain([step("LZW", flags=0x00)], lzw_encode(text, early_change=0)),
        "a85": chain([step("A85")], base64.a85encode(text) + b"~>"),
        "ahx": chain([step("AHx")], text.hex().encode() + b">"),
        "rl": chain([step("RL")], run_length(b"abcdef")),
        "ahx_flate": chain([step("AHx"), step("Fl")], zlib.compress(text).hex().encode() + b">"),
        "a85_lzw_small": chain([step("A85"), step("LZW")], base64.a85encode(lzw_encode(text)) + b"~>", small=True),
        "ccitt": chain([step("CCF", columns=16, flags=0x15)], b"\x00\x10\x20\x30" * 4),
        "dct": chain([step("DCT")], b"\xff\xd8\xff\xe0\x00\x10JFIF\x00"),
        "bogus": chain([step("Bogus")], b"data"),
        "bomb_small": chain([step("Fl"), step("Fl")], zlib.compress(zlib.compress(b"\x00" * 200000)), small=True),
    }


# Content streams for the page-content target, whose wrapper page offers the
# fonts F1 and F2, the self-calling form X1, the graphics state G1, the
# pattern space P1 and the property list M1.
CONTENT = {
    "text": "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td [(W) 120 (orld)] TJ ET",
    "two_columns": "BT /F1 10 Tf 72 700 Td (left one) Tj 300 0 Td (right one) Tj -300 -12 Td (left two) Tj "
                   "300 0 Td (right two) Tj ET",
    "shifted": "BT /F1 10 Tf 72 700 Td (pdfT) Tj 0 -2.15 Td (E) Tj 0 2.15 Td (X) Tj ET",
    "rotated_vertical": "BT /F2 10 Tf 0 1 -1 0 300 300 Tm (AB) Tj ET q 1 0 0 1 10 10 cm BT /F2 8 Tf (BA) Tj ET Q",
    "marked": "/Span << /ActualText (fi) >> BDC BT /F1 10 Tf 72 600 Td (x) Tj ET EMC "
              "/P /M1 BDC BT /F2 10 Tf (AB) Tj ET EMC",
    "paths": "q 2 w 1 0 0 RG 10 10 100 50 re S 0 0 1 rg 20 20 m 80 20 l 50 80 l h f /P1 cs /X sc "
             "10 10 m 20 40 30 40 40 10 c B* 0 0 100 100 re W n Q",
    "forms_and_state": "/G1 gs BT /F1 10 Tf (state) Tj ET /X1 Do q 0.5 0 0 0.5 0 0 cm /X1 Do Q",
    "inline_image": "q 10 0 0 10 50 50 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x00\xff\xff\x00 EI Q",
}


# ------------------------------------------------- markdown, rtf, containers
REPO = os.path.dirname(ROOT)

MARKDOWN = {
    "nested": "> - a\n>   > 1. *b* **c** `d`\n>   >    - [e][f]\n\n[f]: http://x \"t\"\n",
    "table": "| a | b |\n|:--|--:|\n| 1 | 2 |\n| *x* | [y](z) |\n",
    "fences": "# H\n\n```c\ncode\n```\n\n~~~\nopen\n",
    "entities": "&amp; &#65; &#x41; &copy; &bogus; <b>raw</b> \\* \\_\n",
    "emphasis": "***a*** _b_ __c__ *d _e* f_ ![i](j) <http://k>\n",
}

RTF = {
    "minimal": r"{\rtf1\ansi\deff0{\fonttbl{\f0 Times;}}{\colortbl;\red255\green0\blue0;}\f0\cf1 Hello\par}",
    "unicode": r"{\rtf1\ansi\ansicpg1252\uc1 caf\u233?\'e9 {\*\unknown skip}\par}",
    "table": r"{\rtf1\trowd\cellx1000\cellx2000 a\cell b\cell\row}",
    "field": r'{\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}}',
    "picture": r"{\rtf1{\pict\pngblip\picw1\pich1 89504e470d0a1a0a}}",
    "info": r"{\rtf1{\info{\title T}{\author A}}{\footnote note}body}",
}

XML = {
    "part": '<?xml version="1.0"?><w:document xmlns:w="urn:w"><w:p a="1" b=\'2\'>'
            '<w:t>x &amp; y &#65;</w:t><![CDATA[z]]><e/></w:p></w:document>',
    "doctype": '<!DOCTYPE d [<!ENTITY e "v">]><d>&e;<!-- c --><?pi x?></d>',
}


# ------------------------------------------------------------ packages
CT_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
STRICT = "http://purl.oclc.org/ooxml/officeDocument/relationships/"
CORE = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"


def content_types(overrides):
    rows = "".join('<Override PartName="%s" ContentType="%s"/>' % item for item in overrides)
    return ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="%s">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>%s</Types>' % (CT_NS, rows))


def rels(*items):
    """items: (id, type, target) or (id, type, target, "External")."""
    rows = ""
    for item in items:
        mode = ' TargetMode="%s"' % item[3] if len(item) > 3 else ""
        rows += '<Relationship Id="%s" Type="%s" Target="%s"%s/>' % (item[0], item[1], item[2], mode)
    return '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s</Relationships>' % (REL_NS, rows)


CORE_XML = ('<?xml version="1.0"?><cp:coreProperties '
            'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">'
            '<dc:title> Seed </dc:title><dc:creator>A</dc:creator><cp:lastModifiedBy>B</cp:lastModifiedBy>'
            '<dcterms:created>2020-01-02T03:04:05Z</dcterms:created></cp:coreProperties>')


def package(parts):
    """A ZIP of the parts, in order, with fixed dates so reruns give the same bytes."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts:
            archive.writestr(zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def packages():
    root = rels(("rId1", OFFICE + "officeDocument", "%s"), ("rId2", CORE, "docProps/core.xml"))
    docx = package([
        ("[Content_Types].xml", content_types([("/word/document.xml", "application/vnd.openxmlformats-"
                                                "officedocument.wordprocessingml.document.main+xml")])),
        ("_rels/.rels", root % "word/document.xml"),
        ("docProps/core.xml", CORE_XML),
        ("word/document.xml", '<w:document xmlns:w="urn:w"><w:body><w:p><w:r><w:t>Hi</w:t></w:r></w:p>'
                              '</w:body></w:document>'),
        ("word/_rels/document.xml.rels", rels(("rId1", OFFICE + "styles", "styles.xml"),
                                              ("rId2", OFFICE + "image", "media/../media/./a.png"),
                                              ("rId3", OFFICE + "hyperlink", "http://x/", "External"))),
        ("word/styles.xml", '<w:styles xmlns:w="urn:w"/>'),
        ("word/media/a.png", "\x89PNG"),
    ])
    xlsx = package([
        ("[Content_Types].xml", content_types([("/xl/workbook.xml", "application/xml")])),
        ("_rels/.rels", root % "/xl/workbook.xml"),
        ("docProps/core.xml", CORE_XML),
        ("xl/workbook.xml", '<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", rels(("rId1", OFFICE + "worksheet", "worksheets/sheet1.xml"),
                                            ("rId2", OFFICE + "sharedStrings", "sharedStrings.xml"))),
        ("xl/worksheets/sheet1.xml", '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                                     '</sheetData></worksheet>'),
        ("xl/sharedStrings.xml", '<sst><si><t>cell</t></si></sst>'),
    ])
    pptx = package([
        ("[Content_Types].xml", content_types([("/ppt/presentation.xml", "application/xml")])),
        ("_rels/.rels", root % "ppt/presentation.xml"),
        ("ppt/presentation.xml", '<p:presentation xmlns:p="urn:p"><p:sldIdLst><p:sldId r:id="rId1"/>'
                                 '</p:sldIdLst></p:presentation>'),
        ("ppt/_rels/presentation.xml.rels", rels(("rId1", OFFICE + "slide", "slides/slide1.xml"))),
        ("ppt/slides/slide1.xml", '<p:sld xmlns:p="urn:p"/>'),
        ("ppt/slides/_rels/slide1.xml.rels", rels(("rId1", OFFICE + "slideLayout",
                                                   "../slideLayouts/slideLayout1.xml"))),
        ("ppt/slideLayouts/slideLayout1.xml", '<p:sldLayout xmlns:p="urn:p"/>'),
    ])
    # Strict types, names differing in case, a part pointing back at the
    # main part, and relationships missing attributes.
    strict = package([
        ("[content_types].xml", content_types([])),
        ("_rels/.rels", rels(("rId1", STRICT + "officeDocument", "/Doc/Main.xml"),
                             ("rId2", OFFICE.lower() + "metadata/core-properties", "docProps/core.xml"))),
        ("docProps/core.xml", CORE_XML),
        ("doc/main.xml", "<main/>"),
        ("Doc/_rels/Main.xml.rels", rels(("rId1", STRICT + "styles", "other.xml"), ("", OFFICE + "x", "y"),
                                         ("rId3", "", "z"), ("rId4", STRICT + "image", ""))),
        ("doc/other.xml", "<other/>"),
        ("doc/_rels/other.xml.rels", rels(("rId1", STRICT + "officeDocument", "main.xml"),
                                          ("rId2", OFFICE + "image", "../../../../escape.png"))),
    ])
    return {"minimal.docx": docx, "minimal.xlsx": xlsx, "minimal.pptx": pptx, "strict_cycle.docx": strict}


FONT = {
    "tounicode": "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                 "1 begincodespacerange <00> <FF> endcodespacerange\n"
                 "2 beginbfchar <01> <0041> <02> <D83DDE00> endbfchar\n"
                 "1 beginbfrange <10> <1F> <0061> endbfrange\n"
                 "1 beginbfrange <20> <21> [<0066006C> <0066>] endbfrange\n"
                 "endcmap CMapName currentdict /CMap defineresource pop end end\n\x01\x02\x10\x20",
    "cmap": "/CMapName /Test def 2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
            "1 begincidchar <8140> 633 endcidchar\n"
            "2 begincidrange <00> <7F> 1 <8141> <817E> 634 endcidrange\n"
            "/UniJIS-UCS2-H usecmap\n\x81\x40\x41\x81\x45",
    "type1_encoding": "%!PS-AdobeFont-1.0: CMR10\n/FontName /CMR10 def\n/Encoding 256 array\n"
                      "0 1 255 {1 index exch /.notdef put} for\n"
                      "dup 12 /fi put\ndup 92 /quotedblleft put\ndup 123 /endash put\nreadonly def\n"
                      "currentdict end\ncurrentfile eexec\n",
}

# Glyph procedures as Type 3 fonts write them, and one outline in its byte
# form (one contour of two points, box 0 0 1 1).
TYPE3 = {
    "triangle": "500 0 0 0 100 100 d1\n0 0 m 100 0 l 100 100 l h f\n",
    "curves": "0 0 m 10 10 20 10 30 0 c 40 5 50 0 v 60 5 70 0 y S\n1 0 0 1 5 5 cm 0 0 20 20 re f* % comment\n",
    "bitmap": "q 45 0 0 41 5 0 cm BI /W 8 /H 2 /BPC 1 /IM true ID \x00\xff EI Q",
    "numbers": "1e3 -.5 +2 1.2.3 - 4E-2 m 5 l 7 8 9 n 0 0 m 1 1 l B*",
    "bytes": (b"\x01\x00\x00\x00\x02\x00\x00\x00" + bytes(17) + bytes(16) + b"\x01"
              + b"\x00\x00\x00\x00\x01\x00\x01\x00").decode("latin-1"),
}


def truetype_font():
    """A small TrueType program: a simple glyph with instructions, a composite
    of it scaled and moved, a composite naming itself; cmap subtables
    (1,0) format 6, (3,0) format 4, (3,10) format 12; 'post' format 2 names."""
    import struct

    def sfnt(tables):
        out = struct.pack(">IHHHH", 0x00010000, len(tables), 0, 0, 0)
        offset = 12 + 16 * len(tables)
        body = b""
        for tag, data in tables:
            out += tag + struct.pack(">III", 0, offset + len(body), len(data))
            body += data
        return out + body

    simple = (struct.pack(">hhhhh", 1, 0, 0, 100, 80) + struct.pack(">HH", 2, 2) + b"\xb0\x01" +
              bytes([0x37, 0x36 | 0x08, 1]) + bytes([0, 100, 0]) + bytes([0, 0, 80]))
    composite = (struct.pack(">hhhhh", -1, 0, 0, 200, 160) +
                 struct.pack(">HHhhh", 0x0003 | 0x0008 | 0x0020, 1, 10, 20, 0x2000) +
                 struct.pack(">HHbb", 0x0002 | 0x0080, 1, -5, 5) + struct.pack(">hhhh", 0x4000, 0, 0, 0x4000))
    selfref = struct.pack(">hhhhh", -1, 0, 0, 0, 0) + struct.pack(">HHhh", 0x0023, 3, 0, 0) + \
        struct.pack(">HHhh", 0x0003, 3, 1, 1)
    glyphs = [b"", simple, composite, selfref]
    glyf = b"".join(glyphs)
    loca = b""
    position = 0
    for glyph in glyphs + [b""]:
        loca += struct.pack(">I", position)
        position += len(glyph)
    hmtx = struct.pack(">HhHh", 500, 0, 600, 0)
    head = bytearray(54)
    head[18:20] = struct.pack(">H", 1000)
    head[50:52] = struct.pack(">h", 1)
    maxp = struct.pack(">IH", 0x00010000, 4) + bytes(26)
    hhea = bytes(34) + struct.pack(">H", 2)
    format6 = struct.pack(">HHHHH", 6, 16, 0, 0x41, 3) + struct.pack(">HHH", 1, 2, 3)
    format4 = (struct.pack(">HHHHHHH", 4, 32, 0, 4, 0, 0, 0) + struct.pack(">HH", 0xF042, 0xFFFF) + b"\0\0" +
               struct.pack(">HH", 0xF041, 0xFFFF) + struct.pack(">HH", (1 - 0xF041) & 0xFFFF, 1) + struct.pack(">HH", 0, 0))
    format12 = struct.pack(">HHIII", 12, 0, 28, 0, 1) + struct.pack(">III", 0x1F600, 0x1F602, 1)
    subtables = [(1, 0, format6), (3, 0, format4), (3, 10, format12)]
    cmap = struct.pack(">HH", 0, len(subtables))
    offset = 4 + 8 * len(subtables)
    for platform, encoding, data in subtables:
        cmap += struct.pack(">HHI", platform, encoding, offset)
        offset += len(data)
    cmap += b"".join(data for _, _, data in subtables)
    post = struct.pack(">I", 0x00020000) + bytes(28) + struct.pack(">HHHHH", 4, 0, 36, 258, 259) + \
        b"\x07Aacute1\x04self"
    return sfnt([(b"head", bytes(head)), (b"maxp", maxp), (b"hhea", hhea), (b"cmap", cmap), (b"loca", loca),
                 (b"glyf", glyf), (b"hmtx", hmtx), (b"post", post), (b"prep", b"\xb0\x00"),
                 (b"cvt ", b"\x00\x10\xff\xf0")])


def hint_vm_input(limits, ppem, points, fpgm, prep, cvt, glyph):
    """An input of the hinting-machine target: the four 'maxp' bytes, ppem,
    point count, program lengths and four control values, then the programs."""
    header = bytes(limits) + bytes([ppem, points, len(fpgm), len(prep)]) + struct.pack(">4h", *cvt)
    return header + bytes(fpgm) + bytes(prep) + bytes(glyph)


def hint_vm_seeds():
    # Function 0 rounds a point and aligns the next one to it; the glyph
    # calls it, moves a point by a control value and interpolates.
    fpgm = [0xB0, 0x00, 0x2C, 0x20, 0x2F, 0x3C, 0x2D]
    prep = [0xB0, 0x60, 0x1D, 0xB0, 0x40, 0x1A, 0x18]
    glyph = [0xB3, 0x01, 0x02, 0x03, 0x00, 0x2B, 0xB2, 0x04, 0x01, 0x10, 0xE5, 0x31, 0x00, 0xB1, 0x05, 0x06, 0x39,
             0x30]
    write("font_hint_vm", "functions", hint_vm_input([1, 4, 4, 8], 12, 12, fpgm, prep, [64, 128, -40, 900], glyph))
    # Twilight points placed by MIAP and measured with MD; a LOOPCALL.
    fpgm = [0xB0, 0x01, 0x2C, 0x20, 0x60, 0x2D]
    glyph = [0xB0, 0x00, 0x13, 0xB1, 0x00, 0x01, 0x3F, 0xB2, 0x00, 0x02, 0x4A, 0xB2, 0x03, 0x05, 0x01, 0x2A]
    write("font_hint_vm", "twilight", hint_vm_input([1, 2, 2, 0], 16, 6, fpgm, [], [500, 0, 0, 0], glyph))
    # Deltas, super rounding, a conditional and a vector from a line.
    glyph = [0xB0, 0x48, 0x76, 0xB4, 0x37, 0x01, 0x3F, 0x02, 0x02, 0x5D, 0x4B, 0xB0, 0x0C, 0x54, 0x58, 0xB2, 0x00,
             0x03, 0x07, 0x1B, 0xB0, 0x01, 0x01, 0x59, 0xB3, 0x3A, 0x01, 0x38, 0x00, 0x02, 0x73, 0x31]
    write("font_hint_vm", "deltas", hint_vm_input([0, 0, 0, 0], 12, 8, [], [], [100, 200, 0, 0], glyph))


# ---------------------------------------------------------------- auto-hinter
def autohint_input(scale_byte, x_axis, units_per_em, std_widths, zones, contours):
    """Outline and metrics as the auto-hinter entry reads them."""
    out = bytes([scale_byte, x_axis]) + struct.pack(">hhh", units_per_em, *std_widths)
    out += bytes([len(zones)]) + b"".join(struct.pack(">hh", r, o) for r, o in zones)
    for contour in contours:
        for i, (x, y, on) in enumerate(contour):
            out += struct.pack(">hh", x, y) + bytes([(1 if on else 0) | (2 if i == len(contour) - 1 else 0)])
    return out


def autohint_seeds():
    zones = [(700, 715), (0, -12), (500, 512)]
    # An H: two vertical stems and a crossbar between baseline and cap height.
    h = [[(50, 0, 1), (130, 0, 1), (130, 320, 1), (420, 320, 1), (420, 0, 1), (500, 0, 1), (500, 700, 1),
          (420, 700, 1), (420, 390, 1), (130, 390, 1), (130, 700, 1), (50, 700, 1)]]
    write("render_autohint", "h", autohint_input(20, 0, 1000, (70, 80), zones, h))
    write("render_autohint", "h_x_axis", autohint_input(40, 1, 1000, (70, 80), zones, h))
    # An o: a round outer contour and its counter, off-curve points between.
    o = [[(250, -12, 1), (400, -12, 0), (460, 250, 1), (400, 512, 0), (250, 512, 1), (100, 512, 0), (40, 250, 1),
          (100, -12, 0)],
         [(250, 60, 1), (150, 60, 0), (120, 250, 1), (150, 440, 0), (250, 440, 1), (350, 440, 0), (380, 250, 1),
          (350, 60, 0)]]
    write("render_autohint", "o", autohint_input(24, 0, 1000, (0, 0), zones, o))
    write("render_autohint", "o_no_zones", autohint_input(200, 1, 2048, (90, 0), [], o))


# ---------------------------------------------------------------- hook answers
def app_hooks_seeds():
    handshake = {"protocol": "zarn-hook-v1", "capabilities": ["layout"], "needs": ["blocks", "spans", "text"],
                 "provides": ["regions"]}
    answers = [
        {"spans": [{"text": "Hello", "bbox": [72, 80, 140, 92]}]},
        {"regions": [{"label": "table", "table": {"rows": [[{"text": "a"}, {"text": "b", "col_span": 2}]],
                                                  "header_rows": 1}}]},
        {"blocks": [{"type": "heading", "id": 0, "level": 9, "text": "T"}], "labels": {"kind": "x"}},
        {"pages": [{"page_index": 1, "regions": [{"label": "heading", "text": "H"}]}]},
    ]
    write("app_hooks", "layout", "\n".join(json.dumps(line) for line in [handshake] + answers) + "\n")
    write("app_hooks", "overlays",
          "not json\n" + json.dumps({"overlays": {"o": {"0": {"bbox": [1, 2, 3, 4]}}}, "entities": [{"text": "e"}]})
          + "\n")


def copy(target, path):
    with open(os.path.join(REPO, path), "rb") as f:
        write(target, os.path.basename(path), f.read())


def app_reports_seeds():
    """Text in every kind of font the font audit meets: embedded TrueType,
    Type 1, CFF, Type 3 and CID-keyed CJK fonts, standard fonts and CJK fonts
    left unembedded; images of the common filters."""
    for name in ["cjk_unembedded.pdf", "ps_fonts_unembedded.pdf", "unembedded_scripts.pdf", "xetex_cjk.pdf",
                 "plot_type3.pdf", "ps_fonts.pdf", "xetex_truetype.pdf"]:
        copy("app_reports", "app/tests/data/render_text/" + name)
    for name in ["libreoffice.pdf", "pdftex.pdf", "ghostscript.pdf", "text/cjk_cid_encodings.pdf",
                 "images/writer.pdf", "images/img2pdf_jpeg.pdf", "images/indexed.pdf"]:
        copy("app_reports", "pdf/tests/data/" + name)


# Type 1 programs: the test subsets (PFA and PFB), and glyph programs in
# clear form, which the target also runs as charstrings.
TYPE1_CHARSTRINGS = {
    # 0 500 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar
    "square": bytes([139, 248, 136, 13, 139, 139, 21, 239, 139, 5, 139, 239, 5, 9, 14]),
    # 1 callothersubr start of flex, 3 callothersubr hint replacement, seac of A and acute
    "othersubrs": bytes([139, 140, 12, 16, 139, 141, 12, 16, 144, 140, 142, 12, 16, 12, 17, 10,
                         139, 248, 136, 13, 154, 239, 139, 204, 241, 12, 6]),
}


# ---------------------------------------------------------------- table detection
def coordinate(value):
    """A coordinate as the table fuzz entry reads it: a multiple of 1.5."""
    step = int(round(value / 1.5))
    return bytes([step // 256, step % 256])


def table_line(x1, y1, x2, y2, flags=0x05):
    return bytes([0]) + coordinate(x1) + coordinate(y1) + coordinate(x2) + coordinate(y2) + bytes([flags])


def table_rect(x0, y0, x1, y1, flags):
    return bytes([1]) + coordinate(x0) + coordinate(y0) + coordinate(x1) + coordinate(y1) + bytes([flags])


def table_span(word, x, y, size=10, width=30, bold=False):
    pick = word + (16 if bold else 0)
    return bytes([3, pick]) + coordinate(x) + coordinate(y) + bytes([size, width, 0])


def table_pages():
    xs, ys = [72, 192, 312, 432], [600, 630, 660, 690]
    grid = b"\x00"
    grid += b"".join(table_line(xs[0], y, xs[-1], y) for y in ys)
    grid += b"".join(table_line(x, ys[0], x, ys[-1]) for x in xs)
    grid += b"".join(table_span(w % 11, x + 6, y + 9, bold=(y == ys[-2]))
                     for w, (x, y) in enumerate((x, y) for x in xs[:-1] for y in ys[:-1]))
    shaded = b"\x00" + b"".join(table_rect(72 + 60 * c, 600 + 24 * r, 132 + 60 * c, 624 + 24 * r, 0x02)
                                 for r in range(4) for c in range(4))
    shaded += b"".join(table_span(c + r, 78 + 60 * c, 606 + 24 * r) for r in range(4) for c in range(4))
    rules = b"\x00" + b"".join(table_line(72, y, 400, y) for y in (700, 676, 580))
    rules += b"".join(table_span(w, 80 + 110 * c, 684 - 16 * r) for r in range(6) for c in range(3)
                      for w in [(r * 3 + c) % 11])
    aligned = b"\x00" + b"".join(table_span((r + c) % 11, 72 + 150 * c, 700 - 14 * r, width=40)
                                  for r in range(8) for c in range(3))
    return {"grid": grid, "shaded": shaded, "rules": rules, "aligned": aligned}


# ---------------------------------------------------------------- PowerPoint 97-2003
def ppt_record(rec_type, payload, instance=0, version=0):
    return struct.pack("<HHI", version | instance << 4, rec_type, len(payload)) + payload


def ppt_container(rec_type, children, instance=0):
    return ppt_record(rec_type, b"".join(children), instance, 0xF)


def ppt_text_block(text_type, text, bold_count=None, as_bytes=False):
    """A TextHeaderAtom and its text, UTF-16LE or Windows-1252, with a
    StyleTextPropAtom of one bold run over `bold_count` characters."""
    out = ppt_record(0x0F9F, struct.pack("<I", text_type))
    out += ppt_record(0x0FA8, text.encode("cp1252")) if as_bytes else ppt_record(0x0FA0, text.encode("utf-16-le"))
    if bold_count is not None:
        out += ppt_record(0x0FA1, struct.pack("<IHIIIH", bold_count, 0, 0, bold_count, 1, 1))
    return out


def ppt_stream():
    """A "PowerPoint Document" stream: a DocumentContainer with two slides
    (title, body with a line break and a vertical tab, bytes text) and one
    notes entry, its persist directory, and the UserEditAtom naming both.
    Returns the stream and the UserEditAtom's offset."""
    def persist(persist_id, slide_id):
        return ppt_record(0x03F3, struct.pack("<IIIII", persist_id, 0, 0, slide_id, 0))

    slides = ppt_container(0x0FF0, [
        persist(2, 256), ppt_text_block(0, "Seed deck", bold_count=9),
        ppt_text_block(1, "First point\rSecond\x0bline\ttab"),
        persist(3, 257), ppt_text_block(6, "Caf\xe9 \u2013 \U0001F600"), ppt_text_block(4, "bytes text", as_bytes=True),
    ], instance=0)
    notes = ppt_container(0x0FF0, [persist(4, 258), ppt_text_block(2, "Speaker notes")], instance=2)
    stream = ppt_container(0x03E8, [slides, notes])
    directory_offset = len(stream)
    stream += ppt_record(0x1772, struct.pack("<II", 1 | 1 << 20, 0))
    edit_offset = len(stream)
    stream += ppt_record(0x0FF5, bytes(8) + struct.pack("<III", 0, directory_offset, 1) + bytes(16))
    return stream, edit_offset


def compound_file(streams):
    """A version 3 compound file holding small streams (under 4096 bytes
    each) in its mini stream: sector 0 the FAT, 1 the directory, 2 the mini
    FAT, the mini stream after them. The streams hang off the root as a
    chain of right siblings."""
    free, end, fat_sector, none = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    assert len(streams) <= 3 and all(len(data) < 4096 for _, data in streams)
    mini, mini_fat, starts = b"", [], []
    for _, data in streams:
        count = (len(data) + 63) // 64
        first = len(mini_fat)
        starts.append(first)
        mini_fat += [first + i + 1 for i in range(count - 1)] + [end]
        mini += data + bytes(count * 64 - len(data))
    mini_sectors = (len(mini) + 511) // 512
    mini += bytes(mini_sectors * 512 - len(mini))
    assert len(mini_fat) <= 128
    fat = [fat_sector, end, end] + [3 + i + 1 for i in range(mini_sectors - 1)] + [end]
    fat += [free] * (128 - len(fat))

    def entry(name, kind, child, right, start, size):
        encoded = (name + "\0").encode("utf-16-le")
        return (encoded + bytes(64 - len(encoded)) + struct.pack("<HBB", len(encoded), kind, 1) +
                struct.pack("<III", none, right, child) + bytes(36) + struct.pack("<IQ", start, size))

    directory = entry("Root Entry", 5, 1, none, 3, 64 * len(mini_fat))
    for index, (name, data) in enumerate(streams):
        following = index + 2 if index + 1 < len(streams) else none
        directory += entry(name, 2, none, following, starts[index], len(data))
    directory += bytes(512 - len(directory))
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) +
              bytes(6) + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 2, 1, end, 0) +
              struct.pack("<I", 0) + struct.pack("<I", free) * 108)
    assert len(header) == 512
    return (header + struct.pack("<128I", *fat) + directory +
            struct.pack("<128I", *(mini_fat + [free] * (128 - len(mini_fat)))) + mini)


def ppt_seeds():
    stream, edit_offset = ppt_stream()
    current_user = ppt_record(0x0FF6, struct.pack("<III", 20, 0xE391C05F, edit_offset) + bytes(12))
    return {
        "built.ppt": compound_file([("PowerPoint Document", stream), ("Current User", current_user)]),
        # Without a Current User stream the newest edit is found by a scan.
        "built_no_current_user.ppt": compound_file([("PowerPoint Document", stream)]),
    }


# The batch target's formats, in the order its first byte picks them.
BATCH_EXTENSIONS = ["pdf", "docx", "xlsx", "pptx", "odt", "ods", "odp", "doc", "xls", "ppt", "rtf", "md", "txt"]


def app_batch_seeds():
    """A small real file of each format behind the byte that names its
    format, an RTF cut short and an empty text file, for the target that
    runs them in a batch between good files."""
    files = {
        "pdf": "app/tests/data/render/stencil_mask.pdf",
        "docx": "app/tests/data/merged_cells/merged.docx",
        "xlsx": "app/tests/data/pictures/sheet.xlsx",
        "pptx": "app/tests/data/pictures/slides.pptx",
        "odt": "app/tests/data/merged_cells/merged.odt",
        "ods": "app/tests/data/pictures/sheet.ods",
        "odp": "app/tests/data/pictures/slides.odp",
        "doc": "app/tests/data/merged_cells/merged.doc",
        "xls": "app/tests/data/grid/grid.xls",
        "ppt": "containers/tests/data/slides.ppt",
        "rtf": "app/tests/data/merged_cells/merged.rtf",
        "md": "examples/sample.md",
    }
    for extension, path in files.items():
        with open(os.path.join(REPO, path), "rb") as f:
            data = f.read()
        write("app_batch", extension + "_" + os.path.basename(path).replace(".", "_"),
              bytes([BATCH_EXTENSIONS.index(extension)]) + data)
    write("app_batch", "rtf_cut", bytes([BATCH_EXTENSIONS.index("rtf")]) + b"{\\rtf1{\\fonttbl{\\f0 Times")
    write("app_batch", "txt_empty", bytes([BATCH_EXTENSIONS.index("txt")]))


def main():
    app_batch_seeds()
    for name, data in table_pages().items():
        write("table_detection", name, data)
    for name, text in FONT.items():
        write("font", name, text)
    autohint_seeds()
    app_hooks_seeds()
    app_reports_seeds()
    write("font_truetype", "small.ttf", truetype_font())
    hint_vm_seeds()
    copy("font_truetype", "font/tests/data/truetype/dejavu_sans_mono_subset.ttf")
    # CFF: a few glyphs of a named font and of a CID-keyed one.
    copy("font_cff", "font/tests/data/cff/lmroman10-regular.cff")
    copy("font_cff", "font/tests/data/cff/notosanscjk.cff")
    for name in ["nimbus_sans_subset.pfa", "lmr10_subset.pfb", "kerkis_subset.pfb"]:
        copy("font_type1", "font/tests/data/type1/" + name)
    for name, data in TYPE1_CHARSTRINGS.items():
        write("font_type1", name, data)
    for name, text in TYPE3.items():
        write("font_type3_outline", name, text)
    for name, text in MARKDOWN.items():
        write("markdown", name, text)
    copy("markdown", "examples/sample.md")
    for name, text in RTF.items():
        write("rtf", name, text)
    copy("rtf", "rtf/tests/data/pandoc.rtf")
    copy("rtf", "rtf/tests/data/libreoffice.rtf")
    # The real DOCX files and the hostile ones (spans, nesting, ZIP bombs).
    for name in sorted(os.listdir(os.path.join(REPO, "docx/tests/data"))):
        if name.endswith(".docx"):
            copy("docx", "docx/tests/data/" + name)
    # The XLSX fixtures, real and hostile (bad merges and shared-string
    # indexes, 1,001 sheets, a ZIP bomb, a sheet as wide as the grid), and the
    # minimal workbooks of the package seeds.
    for name in sorted(os.listdir(os.path.join(REPO, "xlsx/tests/data"))):
        if name.endswith(".xlsx"):
            copy("xlsx", "xlsx/tests/data/" + name)
    write("xlsx", "minimal.xlsx", packages()["minimal.xlsx"])
    copy("xlsx", "containers/tests/data/sheet.xlsx")
    # The PPTX fixtures when they exist, and the minimal and real decks of
    # the package seeds. The decks of 10,001 slides and 100,001 shapes are
    # left out: each run of them takes a second, which would slow the fuzzer
    # a hundredfold, and the end-to-end tests run them.
    pptx_data = os.path.join(REPO, "pptx/tests/data")
    if os.path.isdir(pptx_data):
        for name in sorted(os.listdir(pptx_data)):
            if name.endswith(".pptx") and name not in ("slides_10001.pptx", "shapes_100001.pptx"):
                copy("pptx", "pptx/tests/data/" + name)
    write("pptx", "minimal.pptx", packages()["minimal.pptx"])
    copy("pptx", "containers/tests/data/slides.pptx")
    # The OpenDocument fixtures, real and hostile (a ZIP bomb, a mimetype
    # over another kind's body), and the containers' small packages. The
    # sheets of repeated cells, the 10,001 slides and the 50,001 styles are
    # left out: each run of them takes long enough to slow the fuzzer many
    # times over, and the end-to-end tests run them (the two files of rows
    # repeated a billion times among them).
    odf_data = os.path.join(REPO, "odf/tests/data")
    if os.path.isdir(odf_data):
        for name in sorted(os.listdir(odf_data)):
            if name.endswith((".odt", ".ods", ".odp")) and name not in (
                    "cells_budget.ods", "slides_10001.odp", "styles_50001.odt", "rows_repeated_1e9.ods",
                    "grid_repeated_1e18.ods"):
                copy("odf", "odf/tests/data/" + name)
    for name in ["text.odt", "sheet.ods", "slides.odp"]:
        copy("odf", "containers/tests/data/" + name)
    for name, text in XML.items():
        write("containers", name, text)
    for name in ["cp437.zip", "zip64.zip", "duplicates.zip", "text.docx", "sheet.xlsx", "text.doc",
                 "fat_cycle.doc", "past_end.doc"]:
        copy("containers", "containers/tests/data/" + name)

    # Word 97-2003: the real LibreOffice files, their damaged copies and the
    # containers' small DOC files (a FAT cycle, a stream past the end).
    for name in ["story.doc", "features.doc", "encrypted.doc", "nfib_c0.doc", "bad_magic.doc", "lcbclx_zero.doc",
                 "crun127.doc", "crun128.doc", "piece_past_stream.doc", "wide.doc",
                 "textbox.doc"]:
        copy("doc", "doc/tests/data/" + name)
    for name in ["text.doc", "fat_cycle.doc", "past_end.doc"]:
        copy("doc", "containers/tests/data/" + name)

    # Excel 97-2003: xlwt's workbooks (every cell record kind, merges, a
    # hidden sheet, the 1904 date system), LibreOffice's with a chart and
    # with computed formulas, Gnumeric's with rich text, and the containers'
    # small sheet. The 330 KB shared-string workbook is left
    # out: as the largest seed it would make every mutated input that large.
    for name in ["xlwt.xls", "date1904.xls", "chart.xls", "formulas.xls", "gnumeric.xls"]:
        copy("xls", "xls/tests/data/" + name)
    copy("xls", "containers/tests/data/sheet.xls")

    # PowerPoint 97-2003: the LibreOffice deck (title, bullets with a link,
    # speaker notes, a table), the containers' small deck, and two decks
    # built here from records. The two template decks are left out: they add
    # little but size.
    copy("ppt", "ppt/tests/data/deck.ppt")
    copy("ppt", "containers/tests/data/slides.ppt")
    for name, data in ppt_seeds().items():
        write("ppt", name, data)

    # Bi-level images: the smaller CCITT fixtures behind their parameter
    # bytes, and every JBIG2 fixture behind its globals length.
    ccitt_data = os.path.join(REPO, "image/tests/data/ccitt")
    with open(os.path.join(ccitt_data, "expected.txt")) as manifest:
        for line in manifest:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            stream, k, width, height = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
            with open(os.path.join(ccitt_data, stream), "rb") as f:
                coded = f.read()
            if len(coded) > 8192 or width > 65536 or height > 65536:
                continue
            flags = 1 if k < 0 else 2 if k > 0 else 0
            header = struct.pack(">HHB", width - 1, height - 1, flags)
            write("image_ccitt", stream.replace(".", "_"), header + coded)
    jbig2_data = os.path.join(REPO, "image/tests/data/jbig2")
    for name in sorted(os.listdir(jbig2_data)):
        if not name.endswith(".jb2"):
            continue
        with open(os.path.join(jbig2_data, name), "rb") as f:
            page = f.read()
        globals_path = os.path.join(jbig2_data, name[:-4] + ".globals")
        globals_data = b""
        if os.path.exists(globals_path):
            with open(globals_path, "rb") as f:
                globals_data = f.read()
        write("image_jbig2", name[:-4], struct.pack(">H", len(globals_data)) + globals_data + page)

    # Pages to render (behind the byte that picks the resolution): the PDF
    # image fixtures of every filter kind, the bi-level ones, shadings and
    # patterns, and the renderer's own pages of images, shapes and paths.
    for folder in ["pdf/tests/data/images", "pdf/tests/data/bilevel", "pdf/tests/data/shading",
                   "app/tests/data/render"]:
        path = os.path.join(REPO, folder)
        for name in sorted(os.listdir(path)):
            if name.endswith(".pdf") and name != "g4_400dpi.pdf":
                with open(os.path.join(path, name), "rb") as f:
                    write("render", os.path.basename(folder) + "_" + name, bytes([2]) + f.read())

    # Pages that repeat a form of page-wide drawing hundreds of times: they
    # must stop at the page's work budget within the run's time limit.
    write("render", "hostile_dashed_strokes", bytes([1]) + repeated_form_pdf(
        b"[0.3 0.3] 0 d 0.2 w " + b"".join(b"0 %d m 612 %d l S " % (y, y) for y in range(0, 792, 8)), 100))
    write("render", "hostile_page_fills", bytes([1]) + repeated_form_pdf(b"1 0 0 rg " + b"0 0 612 792 re f " * 50))
    # Shadings of every function type, and a function-based shading.
    write("render", "function_shadings", bytes([2]) + function_shadings_pdf())

    for name, data in packages().items():
        write("opc", name, data)
    for name in ["text.docx", "sheet.xlsx", "slides.pptx", "text.odt"]:
        copy("opc", "containers/tests/data/" + name)

    for name, text in LEXER.items():
        write("lexer", name, text)
    for name, text in OBJECTS.items():
        write("object_parser", name, text)
    for name, text in CONTENT.items():
        write("page_content", name, text)
    for name, text in pdfs().items():
        write("document_opener", name, text)
        write("page_extraction", name, text)
        if not name.startswith("encrypted_"):
            write("document_structure", name, text)
    # Real text of vertical CJK, collection CIDs, fonts written in place and
    # text painted twice or off the page.
    for name in ["cjk_cid_vertical.pdf", "cjk_cid_encodings.pdf", "res_direct.pdf", "dup_offpage.pdf"]:
        copy("page_extraction", "pdf/tests/data/text/" + name)
    # Real annotations, form fields, links and outlines, and images of every
    # filter kind, under their folder's name (two folders hold a writer.pdf).
    # The 12,000-item outline is left out for its size.
    for folder in ["annotations", "images", "links"]:
        path = os.path.join(REPO, "pdf/tests/data", folder)
        for name in sorted(os.listdir(path)):
            if name.endswith(".pdf") and name != "flat_outline.pdf":
                with open(os.path.join(path, name), "rb") as f:
                    write("page_extraction", folder + "_" + name, f.read())
    for name, data in filters().items():
        write("filter_chain", name, data)

    # The writers' target reads its first byte as the reader to use: 0
    # Markdown, 1 RTF, 2 PDF. The encrypted files are left out, as their
    # bytes change on every run.
    readers = [(b"\x00", MARKDOWN, "examples/sample.md"), (b"\x01", RTF, "rtf/tests/data/pandoc.rtf")]
    for prefix, texts, sample in readers:
        for name, text in texts.items():
            write("output_writers", name, prefix + text.encode("latin-1"))
        with open(os.path.join(REPO, sample), "rb") as f:
            write("output_writers", os.path.basename(sample), prefix + f.read())
    for name, text in pdfs().items():
        if not name.startswith("encrypted_"):
            write("output_writers", name, b"\x02" + text.encode("latin-1"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Writes the hostile DOCX, PPTX and XLSX files of docx/, pptx/ and xlsx/
beside this script. Each is built from scratch with the standard library and
is the same on every run (fixed entry times, text from a fixed-seed
generator).

    /usr/bin/python3 app/tests/data/hostile/make_ooxml.py          # the committed set
    /usr/bin/python3 app/tests/data/hostile/make_ooxml.py --full DIR

The committed files are small copies of the faults; --full writes the
full-size ones (up to about 80 MB) into DIR, for timing by hand.

docx/
  paragraphs_100k.docx   100,000 one-run paragraphs (full: 1,000,000)
  runs_120k.docx         one paragraph of 120,000 runs, past the 100,000
                         runs a paragraph keeps (full: 1,000,000)
  attribute_900k.docx    a w:pStyle value of 900 KB of random letters
                         (full: 100 MB)
pptx/
  slide_rels_12k.pptx    12,000 slide entries whose relationships all name
                         one slide part, past the 10,000 slides a
                         presentation keeps (full: 100,000)
xlsx/
  sheets_1001.xlsx       1,001 sheets, past the 1,000 a workbook keeps
  row_200k.xlsx          one row of 200,000 numbered cells (full:
                         1,000,000 cells, the rest past the last column)
  shared_string_900k.xlsx  one shared string of 900 KB of random letters
                         (full: 100 MB)

The text is random lower-case words, so that no part deflates past the ZIP
layer's ratio limit and each file reaches the reader it was made for.
"""
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_TIME = (1980, 1, 1, 0, 0, 0)

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


class Letters:
    """A fixed-seed stream of lower-case letters (a 64-bit LCG)."""

    def __init__(self, seed):
        self.seed = seed

    def text(self, length):
        out = bytearray(length)
        seed = self.seed
        for i in range(length):
            seed = (seed * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
            out[i] = 97 + (seed >> 33) % 26
        self.seed = seed
        return out.decode()

    def word(self):
        return self.text(3 + self.seed % 6)

    def big_text(self, length):
        """`length` letters, made a block at a time and repeated with a
        varying offset: cheap to make, still too varied to deflate well."""
        block = self.text(1 << 16)
        parts = []
        made = 0
        step = 0
        while made < length:
            step = (step * 7919 + 1) % len(block)
            piece = block[step:] + block[:step]
            parts.append(piece[:length - made])
            made += len(parts[-1])
        return "".join(parts)


def write_zip(path, entries):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data.encode() if isinstance(data, str) else data, compresslevel=6)


def content_types(overrides):
    lines = ['<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">',
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>',
             '<Default Extension="xml" ContentType="application/xml"/>']
    lines += ['<Override PartName="%s" ContentType="%s"/>' % pair for pair in overrides]
    lines.append("</Types>")
    return XML_HEAD + "".join(lines)


def relationships(entries):
    """A relationships part of (id, type, target) triples."""
    body = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % (rid, RT, kind, target)
                   for rid, kind, target in entries)
    return XML_HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PR, body)


# ------------------------------------------------------------------ DOCX

def docx(path, body):
    document = XML_HEAD + '<w:document xmlns:w="%s"><w:body>%s</w:body></w:document>' % (W, body)
    write_zip(path, [
        ("[Content_Types].xml", content_types([(
            "/word/document.xml",
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")])),
        ("_rels/.rels", relationships([("rId1", "officeDocument", "word/document.xml")])),
        ("word/document.xml", document),
    ])


def docx_paragraphs(path, count):
    letters = Letters(1)
    docx(path, "".join("<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % letters.word() for _ in range(count)))


def docx_runs(path, count):
    letters = Letters(2)
    runs = "".join('<w:r><w:t xml:space="preserve">%s </w:t></w:r>' % letters.word() for _ in range(count))
    docx(path, "<w:p><w:r><w:t>first</w:t></w:r>%s<w:r><w:t>last</w:t></w:r></w:p>" % runs)


def docx_attribute(path, length):
    letters = Letters(3)
    docx(path, '<w:p><w:pPr><w:pStyle w:val="%s"/></w:pPr><w:r><w:t>after the attribute</w:t></w:r></w:p>'
         % letters.big_text(length))


# ------------------------------------------------------------------ PPTX

def pptx_slide_rels(path, count):
    """`count` slide entries, each with a relationship of its own, every
    relationship naming the one slide part."""
    ids = "".join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, i + 2) for i in range(count))
    presentation = (XML_HEAD + '<p:presentation xmlns:p="%s" xmlns:r="%s" xmlns:a="%s">'
                    '<p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/></p:presentation>'
                    % (P, R, A, ids))
    rels = [("rId%d" % (i + 2), "slide", "slides/slide1.xml") for i in range(count)]
    slide = (XML_HEAD + '<p:sld xmlns:p="%s" xmlns:a="%s" xmlns:r="%s"><p:cSld><p:spTree>'
             '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>'
             '<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
             '<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1000" cy="1000"/></a:xfrm></p:spPr>'
             '<p:txBody><a:bodyPr/><a:p><a:r><a:t>the one slide</a:t></a:r></a:p></p:txBody></p:sp>'
             '</p:spTree></p:cSld></p:sld>' % (P, A, R))
    write_zip(path, [
        ("[Content_Types].xml", content_types([
            ("/ppt/presentation.xml",
             "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"),
            ("/ppt/slides/slide1.xml", "application/vnd.openxmlformats-officedocument.presentationml.slide+xml")])),
        ("_rels/.rels", relationships([("rId1", "officeDocument", "ppt/presentation.xml")])),
        ("ppt/presentation.xml", presentation),
        ("ppt/_rels/presentation.xml.rels", relationships(rels)),
        ("ppt/slides/slide1.xml", slide),
    ])


# ------------------------------------------------------------------ XLSX

def xlsx(path, sheets, shared_strings=None):
    """A workbook of (name, sheet XML) pairs and an optional shared-strings
    part."""
    names = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i + 1, i + 2)
                    for i, (name, _) in enumerate(sheets))
    workbook = XML_HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>' % (S, R, names)
    rels = [("rId%d" % (i + 2), "worksheet", "worksheets/sheet%d.xml" % (i + 1)) for i in range(len(sheets))]
    parts = [("xl/worksheets/sheet%d.xml" % (i + 1), xml) for i, (_, xml) in enumerate(sheets)]
    if shared_strings is not None:
        rels.append(("rId1", "sharedStrings", "sharedStrings.xml"))
        items = "".join("<si><t>%s</t></si>" % text for text in shared_strings)
        parts.append(("xl/sharedStrings.xml", XML_HEAD + '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>'
                      % (S, len(shared_strings), len(shared_strings), items)))
    write_zip(path, [
        ("[Content_Types].xml", content_types([(
            "/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")])),
        ("_rels/.rels", relationships([("rId1", "officeDocument", "xl/workbook.xml")])),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", relationships(rels)),
    ] + parts)


def sheet(rows):
    return XML_HEAD + '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (S, rows)


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def xlsx_sheets(path, count):
    xlsx(path, [("S%d" % (i + 1), sheet('<row r="1"><c r="A1"><v>%d</v></c></row>' % (i + 1)))
                for i in range(count)])


def xlsx_row(path, count):
    """One row of `count` numbers: with cell references while they fit in
    the grid's 16,384 columns, without past them (as a writer may leave
    them out), so that the reader's own column count goes on."""
    letters = Letters(4)
    cells = []
    for i in range(count):
        value = len(letters.word()) * 1000 + i % 997
        if i < 16384:
            cells.append('<c r="%s1"><v>%d</v></c>' % (column_name(i), value))
        else:
            cells.append("<c><v>%d</v></c>" % value)
    xlsx(path, [("Row", sheet('<row r="1">%s</row>' % "".join(cells)))])


def xlsx_shared_string(path, length):
    letters = Letters(5)
    xlsx(path, [("Text", sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>7</v></c></row>'))],
         [letters.big_text(length)])


# ------------------------------------------------------------------ sets

def write_all(root, full):
    scale = (lambda small, big: big) if full else (lambda small, big: small)
    docx_paragraphs(os.path.join(root, "docx", "paragraphs_%s.docx" % scale("100k", "1m")),
                    scale(100_000, 1_000_000))
    docx_runs(os.path.join(root, "docx", "runs_%s.docx" % scale("120k", "1m")), scale(120_000, 1_000_000))
    docx_attribute(os.path.join(root, "docx", "attribute_%s.docx" % scale("900k", "100m")),
                   scale(900_000, 100_000_000))
    pptx_slide_rels(os.path.join(root, "pptx", "slide_rels_%s.pptx" % scale("12k", "100k")),
                    scale(12_000, 100_000))
    xlsx_sheets(os.path.join(root, "xlsx", "sheets_1001.xlsx"), 1001)
    xlsx_row(os.path.join(root, "xlsx", "row_%s.xlsx" % scale("200k", "1m")), scale(200_000, 1_000_000))
    xlsx_shared_string(os.path.join(root, "xlsx", "shared_string_%s.xlsx" % scale("900k", "100m")),
                       scale(900_000, 100_000_000))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--full":
        write_all(sys.argv[2], True)
    elif len(sys.argv) == 1:
        write_all(HERE, False)
    else:
        sys.exit("usage: make_ooxml.py [--full DIR]")


if __name__ == "__main__":
    main()

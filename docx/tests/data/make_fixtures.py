#!/usr/bin/python3
"""Makes the DOCX fixtures of this directory and, beside each real one, its
NAME.expected.txt (the output of `pandoc -t plain NAME.docx`; for the strict
copy, of the file it was rewritten from, as pandoc reads no strict package). README.md says
what each fixture holds and what a reader must get from it.

Real files, from three writers:
  libreoffice.docx   LibreOffice from libreoffice_source.fodt
  python_docx.docx   python3-docx (Debian's), built below
  pandoc.docx        pandoc from pandoc_source.md
Copies edited here with zipfile:
  word_notes.docx    libreoffice.docx with notes numbered the other common
                     way: separators -1 and 0, real notes from 1
  strict.docx        libreoffice.docx in the strict namespaces and
                     relationship types
  no_styles.docx     python_docx.docx without its styles part (the
                     relationship to it is kept)
Hostile files (no expected text):
  grid_span.docx     gridSpan 0 and 20000
  nesting_256.docx   256 open elements deep: still readable
  nesting_257.docx   257 open elements deep: past the XML reader's limit
  zip_bomb.docx      document.xml deflated at about 1000:1
  zip_bomb_styles.docx  the same for the styles part only

Needs soffice, pandoc and python3-docx; run it with /usr/bin/python3 from
anywhere. It rewrites the fixtures in its own directory, then checks that
LibreOffice opens each real one (`soffice --convert-to txt`).
"""

import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

W_TRANSITIONAL = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W_STRICT = "http://purl.oclc.org/ooxml/wordprocessingml/main"

# Transitional namespace and relationship-type prefixes and their strict
# forms. Package relationship types (core properties) are the same in both.
STRICT_REWRITES = [
    (W_TRANSITIONAL, W_STRICT),
    ("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
     "http://purl.oclc.org/ooxml/officeDocument/relationships"),
    ("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
     "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"),
    ("http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"),
    ("http://schemas.openxmlformats.org/drawingml/2006/picture", "http://purl.oclc.org/ooxml/drawingml/picture"),
    ("http://schemas.openxmlformats.org/officeDocument/2006/math", "http://purl.oclc.org/ooxml/officeDocument/math"),
]

PANDOC_SOURCE = os.path.join(HERE, "pandoc_source.md")
FODT_SOURCE = os.path.join(HERE, "libreoffice_source.fodt")


def run(command, cwd=None):
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def soffice(work, *arguments):
    """LibreOffice with a profile of its own, so a running instance or a
    first-start dialog of the user's profile cannot get in the way."""
    profile = "file://" + os.path.join(work, "profile")
    run(["soffice", "-env:UserInstallation=" + profile, "--headless", *arguments], cwd=work)


# --- real files ---------------------------------------------------------


def make_libreoffice(work):
    shutil.copy(FODT_SOURCE, os.path.join(work, "libreoffice.fodt"))
    soffice(work, "--convert-to", "docx", "libreoffice.fodt")
    shutil.copy(os.path.join(work, "libreoffice.docx"), os.path.join(HERE, "libreoffice.docx"))


def make_pandoc():
    run(["pandoc", "-f", "markdown", "-o", os.path.join(HERE, "pandoc.docx"), PANDOC_SOURCE])


def add_sym(paragraph, font, code):
    """A run holding one w:sym, which python-docx has no call for."""
    from docx.oxml import OxmlElement
    from docx.oxml.ns import qn

    run_element = paragraph.add_run()._r
    sym = OxmlElement("w:sym")
    sym.set(qn("w:font"), font)
    sym.set(qn("w:char"), code)
    run_element.append(sym)


def mark_header_row(row):
    from docx.oxml import OxmlElement

    tr_pr = row._tr.get_or_add_trPr()
    tr_pr.append(OxmlElement("w:tblHeader"))


def make_python_docx():
    import docx

    document = docx.Document()
    document.core_properties.title = "Stock list"
    document.core_properties.author = "Fixture Maker"
    document.add_heading("Stock list", level=1)

    paragraph = document.add_paragraph("Plain start, ")
    paragraph.add_run("bold part").bold = True
    paragraph.add_run(", ")
    paragraph.add_run("italic part").italic = True
    paragraph.add_run(", ")
    both = paragraph.add_run("bold italic part")
    both.bold = True
    both.italic = True
    paragraph.add_run(", plain end.")

    document.add_heading("Shelves", level=2)
    # Header row, then a horizontal merge in row 1 and a vertical one down
    # column 2 over rows 1 and 2.
    table = document.add_table(rows=4, cols=3)
    table.style = "Table Grid"
    for column, text in enumerate(("Item", "Count", "Place")):
        table.cell(0, column).text = text
    mark_header_row(table.rows[0])
    wide = table.cell(1, 0).merge(table.cell(1, 1))
    wide.text = "Bolts and nuts"
    tall = table.cell(1, 2).merge(table.cell(2, 2))
    tall.text = "Shelf A"
    table.cell(2, 0).text = "Washers"
    table.cell(2, 1).text = "40"
    table.cell(3, 0).text = "Screws"
    table.cell(3, 1).text = "75"
    table.cell(3, 2).text = "Shelf B"

    document.add_heading("Symbols", level=2)
    paragraph = document.add_paragraph("Omega ")
    add_sym(paragraph, "Symbol", "03A9")
    paragraph.add_run(" and arrow ")
    add_sym(paragraph, "Wingdings", "F0E0")
    paragraph.add_run(" end.")
    document.add_paragraph("Closing line.")
    document.save(os.path.join(HERE, "python_docx.docx"))


# --- edited copies ------------------------------------------------------


def read_parts(path):
    with zipfile.ZipFile(path) as archive:
        return [(info, archive.read(info.filename)) for info in archive.infolist()]


def write_parts(path, parts, compress=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", compress) as archive:
        for info, data in parts:
            name = info if isinstance(info, str) else info.filename
            archive.writestr(name, data)


def edit_copy(source, target, edit):
    """Writes `target`: the parts of `source`, each passed through
    edit(name, bytes), which returns the new bytes or None to leave the part out."""
    parts = []
    for info, data in read_parts(os.path.join(HERE, source)):
        data = edit(info.filename, data)
        if data is not None:
            parts.append((info.filename, data))
    write_parts(os.path.join(HERE, target), parts)


def make_word_notes():
    """LibreOffice numbers its separators 0 and 1 and its notes from 2; Word
    numbers the separators -1 and 0 and the notes from 1."""
    renumber = {b"0": b"-1", b"1": b"0", b"2": b"1", b"3": b"2"}

    def edit(name, data):
        if name in ("word/footnotes.xml", "word/endnotes.xml"):
            return re.sub(rb'(<w:(?:footnote|endnote) w:id=")(\d+)"',
                          lambda m: m.group(1) + renumber[m.group(2)] + b'"', data)
        if name == "word/document.xml":
            return re.sub(rb'(<w:(?:footnoteReference|endnoteReference) w:id=")(\d+)"',
                          lambda m: m.group(1) + renumber[m.group(2)] + b'"', data)
        return data

    edit_copy("libreoffice.docx", "word_notes.docx", edit)


def make_strict():
    def edit(name, data):
        if name.endswith(".xml") or name.endswith(".rels"):
            for transitional, strict in STRICT_REWRITES:
                data = data.replace(transitional.encode(), strict.encode())
        return data

    edit_copy("libreoffice.docx", "strict.docx", edit)


def make_no_styles():
    edit_copy("python_docx.docx", "no_styles.docx", lambda name, data: None if name == "word/styles.xml" else data)


# --- hostile files ------------------------------------------------------

CONTENT_TYPES = b"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" \
ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>"""

PACKAGE_RELS = b"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" \
Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" \
Target="word/document.xml"/>
</Relationships>"""

DOCUMENT_OPEN = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<w:document xmlns:w="%s"><w:body>' % W_TRANSITIONAL)
DOCUMENT_CLOSE = "</w:body></w:document>"


def paragraph(text):
    return "<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % text


def minimal_package(target, body):
    """A package of a content-types part, the package relationships and a
    document.xml holding `body`: no styles, settings or properties."""
    document = (DOCUMENT_OPEN + body + DOCUMENT_CLOSE).encode()
    write_parts(os.path.join(HERE, target),
                [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                 ("word/document.xml", document)])


def cell(text, span=None):
    properties = '<w:tcPr><w:gridSpan w:val="%s"/></w:tcPr>' % span if span is not None else ""
    return "<w:tc>%s%s</w:tc>" % (properties, paragraph(text))


def make_grid_span():
    rows = [
        cell("zero span", "0") + cell("beside zero"),
        cell("huge span", "20000"),
        cell("left") + cell("right"),
    ]
    table = "<w:tbl>" + "".join("<w:tr>%s</w:tr>" % row for row in rows) + "</w:tbl>"
    minimal_package("grid_span.docx", paragraph("Before the table") + table + paragraph("After the table"))


def make_nesting(target, depth):
    """`depth` open elements counted from w:document: document, body, then
    w:customXml wrappers, and a paragraph whose w:t is the deepest."""
    wrappers = depth - 5  # document, body, p, r, t
    body = ("<w:customXml>" * wrappers + paragraph("Deep text") + "</w:customXml>" * wrappers)
    minimal_package(target, paragraph("Shallow text") + body)


# Inflated size of a bomb's part: some 30 MB of spaces deflate to about 30 KB,
# a ratio near 1000:1, far past what a container should inflate for it.
BOMB_PADDING = 30 * 1024 * 1024


def make_zip_bomb():
    document = (DOCUMENT_OPEN + paragraph("Bomb text") + " " * BOMB_PADDING + DOCUMENT_CLOSE).encode()
    write_parts(os.path.join(HERE, "zip_bomb.docx"),
                [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                 ("word/document.xml", document)])


def make_zip_bomb_styles():
    def edit(name, data):
        if name == "word/styles.xml":
            return data.replace(b"</w:styles>", b" " * BOMB_PADDING + b"</w:styles>")
        return data

    edit_copy("python_docx.docx", "zip_bomb_styles.docx", edit)


# --- reference texts and checks -----------------------------------------

REAL = ["libreoffice", "python_docx", "pandoc", "word_notes", "strict", "no_styles"]
HOSTILE = ["grid_span", "nesting_256", "nesting_257", "zip_bomb", "zip_bomb_styles"]


# pandoc reads no strict package, so the strict copy takes the text of the
# transitional file it was rewritten from: the same document.
TEXT_SOURCE = {"strict": "libreoffice"}


def write_expected(name):
    source = TEXT_SOURCE.get(name, name)
    text = subprocess.run(["pandoc", "-t", "plain", os.path.join(HERE, source + ".docx")],
                          check=True, capture_output=True).stdout
    with open(os.path.join(HERE, name + ".expected.txt"), "wb") as out:
        out.write(text)


def check_opens(work, name):
    """LibreOffice reads the file and finds some text in it."""
    shutil.copy(os.path.join(HERE, name + ".docx"), work)
    soffice(work, "--convert-to", "txt:Text (encoded):UTF8", name + ".docx")
    with open(os.path.join(work, name + ".txt"), encoding="utf-8-sig") as text:
        words = len(text.read().split())
    if words == 0:
        sys.exit("LibreOffice found no text in %s.docx" % name)
    print("%-22s %6d bytes, LibreOffice reads %d words" % (
        name + ".docx", os.path.getsize(os.path.join(HERE, name + ".docx")), words))


def main():
    for tool in ("soffice", "pandoc"):
        if not shutil.which(tool):
            sys.exit("%s is not installed" % tool)
    with tempfile.TemporaryDirectory(prefix="docx_fixtures.") as work:
        make_libreoffice(work)
        make_python_docx()
        make_pandoc()
        make_word_notes()
        make_strict()
        make_no_styles()
        make_grid_span()
        make_nesting("nesting_256.docx", 256)
        make_nesting("nesting_257.docx", 257)
        make_zip_bomb()
        make_zip_bomb_styles()
        for name in REAL:
            write_expected(name)
            check_opens(work, name)
    for name in HOSTILE:
        print("%-22s %6d bytes" % (name + ".docx", os.path.getsize(os.path.join(HERE, name + ".docx"))))


if __name__ == "__main__":
    main()

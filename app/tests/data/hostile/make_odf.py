#!/usr/bin/python3
"""Writes the hostile OpenDocument files of hostile/odf/: spreadsheets whose
repeat counts ask for billions of rows and cells, trailing blank filler,
cells far to the right and spans past every sheet, more sheets than a
document keeps, and text documents and presentations with paragraphs of
very many spans or very long attribute values.

Standard library only and deterministic (fixed entry times, pseudo-random
text from a fixed seed), so a run rewrites the same bytes:

    python3 app/tests/data/hostile/make_odf.py

Every part stays within the ZIP layer's 100:1 compression ratio, so each
file reaches the reader it was made for rather than the archive's guard.
"""
import os
import sys
import zipfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "odf")
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
MAX_RATIO = 100
MAX_FILE_BYTES = 512 * 1024

MEDIA_TYPES = {
    "odt": "application/vnd.oasis.opendocument.text",
    "ods": "application/vnd.oasis.opendocument.spreadsheet",
    "odp": "application/vnd.oasis.opendocument.presentation",
}

NAMESPACES = " ".join('xmlns:%s="%s"' % pair for pair in (
    ("office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"),
    ("style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"),
    ("text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"),
    ("table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"),
    ("draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"),
    ("presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"),
))


def content(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s office:version="1.2">'
            "<office:body>%s</office:body></office:document-content>" % (NAMESPACES, body))


def manifest(kind):
    return ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" manifest:media-type="%s"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            "</manifest:manifest>" % MEDIA_TYPES[kind])


def noise(length, seed, sparseness=1):
    """Text from a fixed linear congruential sequence: with `sparseness` 1
    letters and blanks that deflate about 2:1; with a larger one mostly
    "a", one character in about `sparseness` drawn at random, so that a long
    value deflates well but stays within the ratio."""
    letters = "abcdefghijklmnopqrstuvwxyz      "
    out = bytearray(b"a" * length)
    state = seed
    for i in range(length):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        if sparseness == 1 or (state >> 8) % sparseness == 0:
            out[i] = ord(letters[(state >> 16) & 31])
    return out.decode("ascii")


def write(name, body):
    kind = name.rsplit(".", 1)[1]
    path = os.path.join(HERE, name)
    with zipfile.ZipFile(path, "w") as archive:
        entries = (("mimetype", MEDIA_TYPES[kind], zipfile.ZIP_STORED),
                   ("content.xml", content(body), zipfile.ZIP_DEFLATED),
                   ("META-INF/manifest.xml", manifest(kind), zipfile.ZIP_DEFLATED))
        for entry, data, method in entries:
            info = zipfile.ZipInfo(entry, FIXED_TIME)
            info.compress_type = method
            archive.writestr(info, data.encode("utf-8"), compresslevel=9)
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if info.compress_size and info.file_size / info.compress_size > MAX_RATIO:
                sys.exit("%s: %s deflates %d:1, past the ZIP layer's ratio" %
                         (name, info.filename, info.file_size // info.compress_size))
    size = os.path.getsize(path)
    if size > MAX_FILE_BYTES:
        sys.exit("%s: %d bytes, too big for the shared set" % (name, size))


def sheet(rows, name="S"):
    return '<table:table table:name="%s">%s</table:table>' % (name, rows)


def row(cells, repeat=None):
    attribute = ' table:number-rows-repeated="%d"' % repeat if repeat is not None else ""
    return "<table:table-row%s>%s</table:table-row>" % (attribute, cells)


def cell(text=None, repeat=None, columns=None, rows=None, number=None):
    attributes = ""
    if repeat is not None:
        attributes += ' table:number-columns-repeated="%d"' % repeat
    if columns is not None:
        attributes += ' table:number-columns-spanned="%d"' % columns
    if rows is not None:
        attributes += ' table:number-rows-spanned="%d"' % rows
    if number is not None:
        attributes += ' office:value-type="float" office:value="%s"' % number
    elif text is not None:
        attributes += ' office:value-type="string"'
    inner = "<text:p>%s</text:p>" % text if text is not None else ""
    return "<table:table-cell%s>%s</table:table-cell>" % (attributes, inner)


def spreadsheet(*sheets):
    return "<office:spreadsheet>%s</office:spreadsheet>" % "".join(sheets)


CANARY = row(cell("canary cell"))
# The filler a spreadsheet program writes after the last used cell: the
# rest of each row blank, then the rest of the sheet blank.
TRAILING = row(cell(repeat=16383)) + row(cell(repeat=16384), repeat=1048575)


def make_spreadsheets():
    # A filled row repeated a billion times.
    write("rows_repeated_1e9.ods", spreadsheet(sheet(CANARY + row(cell("Y"), repeat=10**9))))
    # A number cell repeated a billion times across a row repeated a
    # billion times.
    write("rows_cols_repeated_1e9.ods",
          spreadsheet(sheet(CANARY + row(cell("1", repeat=10**9, number="1"), repeat=10**9))))
    # Rows of several repeated cells, each row repeated, in three sheets.
    write("grid_repeated.ods", spreadsheet(*(sheet(
        "".join(row("".join(cell("s%dr%dc%d" % (s, r, c), repeat=5000) for c in range(4)), repeat=10**6)
                for r in range(3)), "S%d" % s) for s in range(3))))
    # Blank filler everywhere: three small sheets padded as a spreadsheet
    # program pads them, with the padding's rows repeated past the limit.
    write("trailing_blank.ods", spreadsheet(*(sheet(
        row(cell("a%d" % s) + cell() + cell("b%d" % s) + cell(repeat=16381)) + TRAILING + TRAILING,
        "S%d" % s) for s in range(3))))
    # Text after a billion blank columns and after a billion blank rows.
    write("far_cells.ods", spreadsheet(sheet(
        CANARY + row(cell(repeat=10**9) + cell("far right")) + row(cell(), repeat=10**9) +
        row(cell("far down")) + row(cell(repeat=10**18) + cell("farther", repeat=10**18), repeat=10**18))))
    # Cells spanning more columns and rows than any sheet has, repeated.
    write("spans_huge.ods", spreadsheet(sheet(
        CANARY + row(cell("wide", columns=10**18, rows=10**18, repeat=1000), repeat=1000) +
        row(cell("tall", rows=2**64 - 1) + cell("x", columns=2**64 - 1, repeat=10**6), repeat=10**6))))
    # One row as wide as a sheet, then a filled row repeated a billion
    # times: every row of the table gets that row's width.
    write("wide_row_then_rows.ods", spreadsheet(sheet(row(cell("w", columns=16384)) +
                                                      row(cell("Y"), repeat=10**9))))
    # A cell after 16,000 blank columns, then rows each followed by a
    # thousand blank rows, which the table keeps.
    write("blank_row_runs.ods", spreadsheet(sheet(row(cell(repeat=16000) + cell("far")) +
                                                  (row(cell("Y")) + row(cell(), repeat=1000)) * 200)))
    # More sheets than a document keeps, the extra ones with text; the
    # names keep the part within the ratio.
    names = noise(10000 * 8, 3)
    write("sheets_10005.ods", spreadsheet("".join('<table:table table:name="%s"/>' % names[8 * s:8 * s + 8]
                                                  for s in range(10000)) +
                                          "".join(sheet(row(cell("lost %d" % s))) for s in range(5))))


def text_document(paragraphs):
    return "<office:text>%s</office:text>" % paragraphs


def make_text_and_slides():
    spans = 100000
    words = noise(spans * 2, 4)
    runs = "".join('<text:span text:style-name="T%d">%s </text:span>' % (i % 7, words[2 * i:2 * i + 2])
                   for i in range(spans))
    write("spans_100000.odt", text_document("<text:p>%s</text:p>" % runs))
    long_value = noise(4 * 1024 * 1024, 1, 48)
    write("long_attribute.odt", text_document(
        '<text:p text:style-name="%s">before</text:p><text:p>after</text:p>' % long_value))
    frame = ('<draw:frame><draw:text-box><text:p>%s</text:p></draw:text-box></draw:frame>')
    write("spans_100000.odp", '<office:presentation><draw:page draw:name="%s">%s</draw:page>'
          "</office:presentation>" % (noise(1024 * 1024, 2, 48), frame % runs))


def main():
    os.makedirs(HERE, exist_ok=True)
    make_spreadsheets()
    make_text_and_slides()


if __name__ == "__main__":
    main()

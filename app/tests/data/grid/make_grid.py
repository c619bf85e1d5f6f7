#!/usr/bin/python3
"""Writes the merged-cell grid fixtures of this directory, the same small
table in every format that has tables with spans, so that the end-to-end
tests can check that each row keeps its columns.

Needs soffice (with Calc and Writer), python3-openpyxl and python3-docx, so
it is run by hand, never in CI:

    /usr/bin/python3 app/tests/data/grid/make_grid.py

The sheet "Grid" (grid.fods, converted by LibreOffice to grid.xlsx,
grid.xls and grid.ods; grid_openpyxl.xlsx holds the same cells):

    row  A                 B           C    D    E
    1    Name              Q1          Q2   Q3   Total
    2    Merged 2x2 block  (A2:B3)     c2   d2   e2
    3    (covered)         (covered)   c3   d3   e3
    4    wide              Span three  (B4:D4, over empty cells)  after
    5    Tall (A5:A7)      x                y
    6    (covered)                                    (rows 6 and 7 empty)
    7    (covered)
    8    after tall                                   e8
    9-11 empty
    12   below gap                     c12

Rows 13 to 1,200 of sheet "Gap" are empty between "top" in row 1 and
"bottom" in row 1,201: a run of empty rows too long to keep.

grid_openpyxl.xlsx has a third sheet "Wide": the numbers 1 to 300 down
column A, "far right" at XFD2, the last column, and "b3" at B3; so wide
that the table is built from its stored cells, which must keep "far right"
and "b3" in columns of their own.

grid.docx holds a Word table of four columns with horizontal (gridSpan) and
vertical (vMerge) merges, made with python-docx:

    Name         Q1      Q2     Q3
    Wide name (two columns)  q2     q3
    r3a          r3b     r3c    Tall (rows 3-4)
    r4a          r4b     r4c    (covered)
    Block (2x2)          r5c    r5d
    (covered)            r6c    r6d
"""
import os
import shutil
import subprocess
import tempfile
import zipfile

import docx
import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_TIME = (1980, 1, 1, 0, 0, 0)

FODS_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
"""
FODS_TAIL = "</office:spreadsheet></office:body></office:document>\n"


def text_cell(text, attributes=""):
    return (f'<table:table-cell office:value-type="string"{attributes}>'
            f"<text:p>{text}</text:p></table:table-cell>")


def empty_cell(attributes=""):
    return f"<table:table-cell{attributes}/>"


def covered(count=1):
    repeat = f' table:number-columns-repeated="{count}"' if count > 1 else ""
    return f"<table:covered-table-cell{repeat}/>"


def row(*cells, repeat=1):
    attribute = f' table:number-rows-repeated="{repeat}"' if repeat > 1 else ""
    return f"<table:table-row{attribute}>{''.join(cells)}</table:table-row>\n"


GRID_SHEET = (
    '<table:table table:name="Grid">\n'
    + row(*(text_cell(t) for t in ["Name", "Q1", "Q2", "Q3", "Total"]))
    + row(text_cell("Merged 2x2 block", ' table:number-columns-spanned="2" table:number-rows-spanned="2"'),
          covered(), text_cell("c2"), text_cell("d2"), text_cell("e2"))
    + row(covered(2), text_cell("c3"), text_cell("d3"), text_cell("e3"))
    + row(text_cell("wide"), text_cell("Span three", ' table:number-columns-spanned="3"'), covered(2),
          text_cell("after"))
    + row(text_cell("Tall", ' table:number-rows-spanned="3"'), text_cell("x"), empty_cell(), text_cell("y"))
    + row(covered(), empty_cell(' table:number-columns-repeated="4"'), repeat=2)
    + row(text_cell("after tall"), empty_cell(' table:number-columns-repeated="3"'), text_cell("e8"))
    + row(empty_cell(' table:number-columns-repeated="5"'), repeat=3)
    + row(text_cell("below gap"), empty_cell(), text_cell("c12"))
    + "</table:table>\n")

GAP_SHEET = (
    '<table:table table:name="Gap">\n'
    + row(text_cell("top"))
    + row(empty_cell(), repeat=1199)
    + row(text_cell("bottom"))
    + "</table:table>\n")


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)


def repack(path):
    """Rewrites an archive with fixed entry times, so a rerun changes only
    what the makers themselves stamp."""
    with zipfile.ZipFile(path) as archive:
        entries = [(info.filename, archive.read(info)) for info in archive.infolist()]
    write_zip(path, entries)


def soffice(*args, cwd):
    profile = "file://" + os.path.join(cwd, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_libreoffice(work):
    source = os.path.join(HERE, "grid.fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(FODS_HEAD + GRID_SHEET + GAP_SHEET + FODS_TAIL)
    shutil.copy(source, os.path.join(work, "grid.fods"))
    for target in ["xlsx", "xls", "ods"]:
        soffice("--convert-to", target, "grid.fods", cwd=work)
        shutil.copy(os.path.join(work, "grid." + target), os.path.join(HERE, "grid." + target))
        if target != "xls":
            repack(os.path.join(HERE, "grid." + target))


def fixed_properties(workbook):
    import datetime
    stamp = datetime.datetime(2024, 1, 1, 0, 0, 0)
    workbook.properties.created = stamp
    workbook.properties.modified = stamp
    workbook.properties.creator = "zarn fixtures"


def make_openpyxl(path):
    workbook = openpyxl.Workbook()
    fixed_properties(workbook)
    sheet = workbook.active
    sheet.title = "Grid"
    sheet.append(["Name", "Q1", "Q2", "Q3", "Total"])
    sheet.append(["Merged 2x2 block", None, "c2", "d2", "e2"])
    sheet.append([None, None, "c3", "d3", "e3"])
    sheet.append(["wide", "Span three", None, None, "after"])
    sheet.append(["Tall", "x", None, "y"])
    sheet["A8"] = "after tall"
    sheet["E8"] = "e8"
    sheet["A12"] = "below gap"
    sheet["C12"] = "c12"
    sheet.merge_cells("A2:B3")
    sheet.merge_cells("B4:D4")
    sheet.merge_cells("A5:A7")
    gap = workbook.create_sheet("Gap")
    gap["A1"] = "top"
    gap["A1201"] = "bottom"
    wide = workbook.create_sheet("Wide")
    for number in range(1, 301):
        wide.cell(row=number, column=1, value=number)
    wide["XFD2"] = "far right"
    wide["B3"] = "b3"
    workbook.save(path)
    repack(path)


def make_docx(path):
    document = docx.Document()
    document.core_properties.author = "zarn fixtures"
    table = document.add_table(rows=6, cols=4)
    texts = [
        ["Name", "Q1", "Q2", "Q3"],
        ["Wide name", None, "q2", "q3"],
        ["r3a", "r3b", "r3c", "Tall"],
        ["r4a", "r4b", "r4c", None],
        ["Block", None, "r5c", "r5d"],
        [None, None, "r6c", "r6d"],
    ]
    for r, cells in enumerate(texts):
        for c, text in enumerate(cells):
            if text is not None:
                table.cell(r, c).text = text
    table.cell(1, 0).merge(table.cell(1, 1))
    table.cell(2, 3).merge(table.cell(3, 3))
    table.cell(4, 0).merge(table.cell(5, 1))
    document.save(path)
    repack(path)


def main():
    with tempfile.TemporaryDirectory() as work:
        make_libreoffice(work)
    make_openpyxl(os.path.join(HERE, "grid_openpyxl.xlsx"))
    make_docx(os.path.join(HERE, "grid.docx"))


if __name__ == "__main__":
    main()

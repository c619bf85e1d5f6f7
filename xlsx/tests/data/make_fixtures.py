#!/usr/bin/python3
"""Writes the XLSX fixtures of this directory, LibreOffice's CSV of every
sheet under reference/ and the expected sheet text under expected/.

Needs soffice (with Calc), python3-openpyxl and python3-xlsxwriter, so it
is run by hand, never in CI:

    /usr/bin/python3 xlsx/tests/data/make_fixtures.py

With --expected-only it rewrites only expected/ from the workbooks and
references already there (python3-openpyxl is still imported).

Five makers:
- LibreOffice from a CSV (dates.xlsx) and from a flat ODS written here
  (libreoffice.xlsx: formulas with cached results, rich text, a hyperlink,
  merged cells);
- openpyxl (openpyxl_cells.xlsx, openpyxl_sheets.xlsx, openpyxl_1904.xlsx);
- XlsxWriter (xlsxwriter.xlsx);
- parts of an openpyxl file rewritten with zipfile (the hostile and odd
  ones: bad_merges, sst_out_of_range, sheets_1001, zip_bomb, sparse_xfd).

Every archive is repacked with fixed entry times, so a rerun changes only
what the makers themselves stamp (the core properties' dates).

The expected text of a sheet is worked out here from the sheet's XML by the
display rules the reader follows (dates in ISO form with "T" before a time,
times of day as HH:MM:SS, elapsed times as hours past 24, TRUE/FALSE,
percentages with their format's decimals rounded half away from zero, other
numbers in plain digits rounded to 15 significant ones), laid out as the sheet
text is (a tab between columns, trailing empty entries cut, a newline
between rows). Each expected cell is then checked against LibreOffice's CSV
of the same sheet, respelled the same way; cells where the two disagree are
printed for review (see README.md for the ones left that way on purpose).
"""
import csv
import datetime
import decimal
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "reference")
EXPECTED = os.path.join(HERE, "expected")
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
CSV_IN = "CSV:44,34,76,1,,1033,false,true,false,false,true"
CSV_OUT = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
# Grid positions up to which the sheet text visits every position.
MAX_DENSE_GRID = 20_000_000
MAX_SPARSE_TABS = 256


# ------------------------------------------------------------ packages

def read_zip(path):
    with zipfile.ZipFile(path) as archive:
        return [(info.filename, archive.read(info)) for info in archive.infolist()]


def write_zip(path, entries):
    """Writes (name, bytes) pairs deflated, with fixed times."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)


def repack(path, replace=None, drop=()):
    """Rewrites an archive: parts in `replace` get new bytes (new parts are
    appended), parts in `drop` go."""
    replace = dict(replace or {})
    entries = []
    for name, data in read_zip(path):
        if name in drop:
            continue
        entries.append((name, replace.pop(name, data)))
    entries += sorted(replace.items())
    write_zip(path, entries)


def soffice(*args, cwd):
    profile = "file://" + os.path.join(cwd, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def fixed_properties(workbook):
    stamp = datetime.datetime(2024, 1, 1, 0, 0, 0)
    workbook.properties.created = stamp
    workbook.properties.modified = stamp
    workbook.properties.creator = "zarn fixtures"


# ------------------------------------------------------ LibreOffice files

DATES_CSV = """\
Date,Percent,Number,Time,DateTime,Label
2024-01-31,12.5%,1234.5,12:30:00,2024-01-31 12:30,plain
1999-12-31,-3%,-42,00:00:01,2000-02-29 23:59:59,"quoted, comma"
2024-02-29,100%,123456789012,23:59:59,1900-03-01 06:00,text 007
1970-01-01,0.25%,-0.125,06:15:30,2024-12-31 00:00,Ünïcödé
1900-01-01,150%,1e20,18:00:00,1999-12-31 23:59,-0
1900-03-01,0%,0.1,00:00:00,2024-01-31 00:00:30,
"""

FODS_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""

FODS_SHEETS = """<table:table table:name="Orders">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Item</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Qty</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Price</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Total</text:p></table:table-cell>
 <table:table-cell office:value-type="string" table:number-rows-spanned="3"><text:p>Tall note</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Apples</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="0.5"><text:p>0.5</text:p></table:table-cell>
 <table:table-cell table:formula="of:=[.B2]*[.C2]" office:value-type="float" office:value="1.5"><text:p>1.5</text:p></table:table-cell>
 <table:covered-table-cell/>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Pears</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="1.25"><text:p>1.25</text:p></table:table-cell>
 <table:table-cell table:formula="of:=[.B3]*[.C3]" office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>
 <table:covered-table-cell/>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string" table:number-columns-spanned="3"><text:p>Sum</text:p></table:table-cell>
 <table:covered-table-cell table:number-columns-repeated="2"/>
 <table:table-cell table:formula="of:=SUM([.D2:.D3])" office:value-type="float" office:value="6.5"><text:p>6.5</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>plain <text:span text:style-name="T1">bold</text:span> and <text:span text:style-name="T2">italic</text:span></text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p><text:a xlink:type="simple" xlink:href="https://example.org/zarn">zarn site</text:a></text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell table:formula="of:=CONCATENATE([.A2];&quot; &amp; &quot;;[.A3])" office:value-type="string" office:string-value="Apples &amp; Pears"><text:p>Apples &amp; Pears</text:p></table:table-cell>
 <table:table-cell table:formula="of:=[.B2]&gt;[.B3]" office:value-type="boolean" office:boolean-value="false"><text:p>FALSE</text:p></table:table-cell>
 <table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0"><text:p>#DIV/0!</text:p></table:table-cell>
 <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
</table:table-row>
</table:table>
<table:table table:name="Notes">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Second sheet</text:p></table:table-cell>
 <table:table-cell table:formula="of:=[$Orders.D4]*2" office:value-type="float" office:value="13"><text:p>13</text:p></table:table-cell>
</table:table-row>
</table:table>
"""


def make_libreoffice(work):
    with open(os.path.join(work, "dates.csv"), "w", encoding="utf-8") as f:
        f.write(DATES_CSV)
    soffice("--infilter=" + CSV_IN, "--convert-to", "xlsx", "dates.csv", cwd=work)
    with open(os.path.join(work, "libreoffice.fods"), "w", encoding="utf-8") as f:
        f.write(FODS_HEAD + FODS_SHEETS + "</office:spreadsheet></office:body></office:document>\n")
    soffice("--convert-to", "xlsx", "libreoffice.fods", cwd=work)
    for name in ["dates.xlsx", "libreoffice.xlsx"]:
        shutil.copy(os.path.join(work, name), os.path.join(HERE, name))
        repack(os.path.join(HERE, name))
    shutil.copy(os.path.join(work, "libreoffice.fods"), os.path.join(HERE, "libreoffice_source.fods"))


# ---------------------------------------------------------- openpyxl files

def make_openpyxl_cells(path):
    workbook = openpyxl.Workbook()
    fixed_properties(workbook)
    sheet = workbook.active
    sheet.title = "Cells"
    sheet.append(["Name", "Flag", "Styled", "Wide heading"])
    sheet.merge_cells("D1:F1")
    sheet.append(["yes", True, "Alert", 42])
    sheet.append(["no", False, None, 3.5])
    sheet["A4"] = "Merged block"
    sheet.merge_cells("A4:B5")
    sheet["C4"] = 0.1
    sheet["C5"] = -7
    sheet["A7"] = "Docs"
    sheet["A7"].hyperlink = "https://example.org/docs"
    sheet["B7"] = datetime.date(2024, 1, 31)
    styled = sheet["C2"]
    styled.font = Font(bold=True, color="FFFF0000")
    styled.fill = PatternFill(fill_type="solid", fgColor="FFFFFF00")
    styled.alignment = Alignment(horizontal="center")
    workbook.save(path)
    repack(path)


def make_openpyxl_sheets(path):
    workbook = openpyxl.Workbook()
    fixed_properties(workbook)
    workbook.active.title = "Empty"
    visible = workbook.create_sheet("Visible")
    visible.append(["shown", 1])
    hidden = workbook.create_sheet("Hidden")
    hidden.append(["hidden text", 2])
    hidden.sheet_state = "hidden"
    very = workbook.create_sheet("VeryHidden")
    very.append(["very hidden text", 3])
    very.sheet_state = "veryHidden"
    workbook.save(path)
    repack(path)


def make_openpyxl_1904(path):
    workbook = openpyxl.Workbook()
    fixed_properties(workbook)
    workbook.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    sheet = workbook.active
    sheet.title = "Mac"
    sheet.append(["Date", "DateTime"])
    sheet.append([datetime.date(2024, 1, 31), datetime.datetime(2024, 1, 31, 12, 30)])
    sheet.append([datetime.date(1904, 1, 1), datetime.datetime(1904, 1, 2, 6, 0)])
    workbook.save(path)
    repack(path)


# -------------------------------------------------------- XlsxWriter file

def make_xlsxwriter(path):
    """A third producer (python3-xlsxwriter): shared strings with a rich
    string, custom date, time, percent, currency and scientific formats,
    cached formula results, merges across and down, a link, text with a line
    break, a hidden sheet and a sparse one."""
    import xlsxwriter
    book = xlsxwriter.Workbook(path)
    book.set_properties({"author": "zarn fixtures", "created": datetime.datetime(2024, 1, 1)})
    sheet = book.add_worksheet("Features")
    heading = book.add_format({"bold": True, "font_color": "red", "bg_color": "yellow", "align": "center"})
    formats = [book.add_format({"num_format": code}) for code in
               ("dd/mm/yyyy", "yyyy-mm-dd hh:mm:ss", "hh:mm", "0.0%", "#,##0.00 [$\u20ac-407]", "0.00E+00")]
    sheet.write_row(0, 0, ["Label", "Date", "DateTime", "Time", "Pct", "Money", "Sci", "Bool", "Formula"], heading)
    rows = [
        ("alpha", datetime.date(2024, 1, 31), datetime.datetime(2024, 1, 31, 12, 30), datetime.time(12, 30),
         0.125, 1234.5, 0.000123, True),
        ("beta", datetime.date(1999, 12, 31), datetime.datetime(2000, 2, 29, 23, 59, 59), datetime.time(0, 0, 1),
         -0.5, -42, 6.02e23, False),
        ("gamma", datetime.date(1900, 3, 1), datetime.datetime(1970, 1, 1), datetime.time(23, 59),
         1.0, 0.1, 1e-10, True),
    ]
    for r, row in enumerate(rows, start=1):
        sheet.write_string(r, 0, row[0])
        sheet.write_datetime(r, 1, datetime.datetime.combine(row[1], datetime.time()), formats[0])
        sheet.write_datetime(r, 2, row[2], formats[1])
        sheet.write_datetime(r, 3, datetime.datetime.combine(datetime.date(1899, 12, 31), row[3]), formats[2])
        sheet.write_number(r, 4, row[4], formats[3])
        sheet.write_number(r, 5, row[5], formats[4])
        sheet.write_number(r, 6, row[6], formats[5])
        sheet.write_boolean(r, 7, row[7])
        sheet.write_formula(r, 8, "=F%d*2" % (r + 1), None, row[5] * 2)
    sheet.merge_range("A6:C6", "Merged across", heading)
    sheet.merge_range("D6:D8", "Merged down")
    sheet.write_url("A7", "https://example.org/xw", string="Example link")
    sheet.write_rich_string("A8", "plain ", book.add_format({"bold": True}), "bold", " and ",
                            book.add_format({"italic": True}), "italic")
    sheet.write("A9", "\u00dcn\u00efc\u00f6d\u00e9 \u2713 \u4e2d\u6587")
    sheet.write("B9", "line one\nline two")
    sheet.set_column("A:A", 20)
    hidden = book.add_worksheet("Hidden")
    hidden.write("A1", "hidden sheet text")
    hidden.hide()
    sparse = book.add_worksheet("Sparse")
    sparse.write("A1", "top")
    sparse.write("C3", 3.14159)
    sparse.write("Z500", "far away")
    book.close()
    repack(path)


# ------------------------------------------------------ hand-edited files

SHEET_HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
              'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">')


def inline_cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)


def sheet_xml(rows, tail=""):
    """rows: (row number, cell XML) pairs."""
    body = "".join('<row r="%d">%s</row>' % (number, cells) for number, cells in rows)
    return (SHEET_HEAD + "<sheetData>" + body + "</sheetData>" + tail + "</worksheet>").encode()


def base_workbook(path):
    """A one-sheet openpyxl workbook without cells, whose parts the
    hand-edited files replace."""
    workbook = openpyxl.Workbook()
    fixed_properties(workbook)
    workbook.active.title = "Sheet1"
    workbook.save(path)


def shared_strings_parts(path, strings):
    """The parts that give the package a shared strings part holding
    `strings` (this openpyxl writes every string inline)."""
    entries = dict(read_zip(path))
    items = "".join("<si><t>%s</t></si>" % text for text in strings)
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">'
           '%s</sst>' % (len(strings), len(strings), items))
    types = entries["[Content_Types].xml"].decode().replace(
        "</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-'
        'officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    rels = entries["xl/_rels/workbook.xml.rels"].decode().replace(
        "</Relationships>", '<Relationship Id="rIdSst" Type="http://schemas.openxmlformats.org/officeDocument/'
        '2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    return {"xl/sharedStrings.xml": sst.encode(), "[Content_Types].xml": types.encode(),
            "xl/_rels/workbook.xml.rels": rels.encode()}


def make_bad_merges(path):
    base_workbook(path)
    cells = [(1, inline_cell("A1", "anchor") + inline_cell("B1", "hidden by A1:B2") + inline_cell("C1", "c1")),
             (2, inline_cell("B2", "anchor of B2:C3")),
             (3, inline_cell("C3", "c3")),
             (4, inline_cell("A4", "a4") + inline_cell("D4", "d4")),
             (5, inline_cell("C5", "c5"))]
    merges = ["A1:B2", "B2:C3", "A1:A1", "Q:Z9", "A1:B2:C3", "C5:A4"]
    tail = '<mergeCells count="%d">%s</mergeCells>' % (
        len(merges), "".join('<mergeCell ref="%s"/>' % ref for ref in merges))
    repack(path, {"xl/worksheets/sheet1.xml": sheet_xml(cells, tail)})


def make_sst_out_of_range(path):
    base_workbook(path)
    cells = [(1, '<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'),
             (2, '<c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>99</v></c><c r="C2" t="s"><v>x</v></c>'
                 '<c r="D2" t="s"><v>4294967296</v></c><c r="E2" t="s"><v>1</v></c>')]
    repack(path, {"xl/worksheets/sheet1.xml": sheet_xml(cells), **shared_strings_parts(path, ["first", "second"])})


def make_sheets_1001(path):
    """1,001 sheets that all name the same worksheet part, so the file
    stays small."""
    base_workbook(path)
    entries = dict(read_zip(path))
    workbook = entries["xl/workbook.xml"].decode()
    sheets = "".join('<sheet name="S%d" sheetId="%d" r:id="rIdS%d"/>' % (n, n, n) for n in range(1, 1002))
    workbook = re.sub(r"<sheets>.*</sheets>", "<sheets>" + sheets + "</sheets>", workbook)
    if "xmlns:r=" not in workbook.split(">", 2)[1]:
        workbook = workbook.replace("<workbook ", '<workbook xmlns:r="%s" ' % REL[1:-1], 1)
    rels = entries["xl/_rels/workbook.xml.rels"].decode()
    sheet_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"
    extra = "".join('<Relationship Id="rIdS%d" Type="%s" Target="worksheets/sheet1.xml"/>' % (n, sheet_type)
                    for n in range(1, 1002))
    rels = rels.replace("</Relationships>", extra + "</Relationships>")
    cells = [(1, inline_cell("A1", "same part"))]
    repack(path, {"xl/workbook.xml": workbook.encode(), "xl/_rels/workbook.xml.rels": rels.encode(),
                  "xl/worksheets/sheet1.xml": sheet_xml(cells)})


def make_zip_bomb(path):
    """A sheet part of 30 MiB of blank text inside one element: it deflates
    about a thousand to one, past the 100:1 ratio the ZIP layer allows."""
    base_workbook(path)
    padding = b" " * (30 << 20)
    bomb = SHEET_HEAD.encode() + b"<sheetData>" + padding + b"</sheetData></worksheet>"
    repack(path, {"xl/worksheets/sheet1.xml": bomb})


def make_sparse_xfd(path):
    """1,000 cells down column A and one at XFD1, the last column."""
    base_workbook(path)
    rows = []
    for number in range(1, 1001):
        cells = '<c r="A%d"><v>%d</v></c>' % (number, number)
        if number == 1:
            cells += inline_cell("XFD1", "far right")
        rows.append((number, cells))
    repack(path, {"xl/worksheets/sheet1.xml": sheet_xml(rows)})


# ----------------------------------------- the expected text of a sheet

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"

BUILTIN_FORMATS = {
    1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 9: "0%", 10: "0.00%", 11: "0.00E+00", 12: "# ?/?",
    13: "# ??/??", 14: "mm-dd-yy", 15: "d-mmm-yy", 16: "d-mmm", 17: "mmm-yy", 18: "h:mm AM/PM",
    19: "h:mm:ss AM/PM", 20: "h:mm", 21: "h:mm:ss", 22: "m/d/yy h:mm", 37: "#,##0_);(#,##0)",
    38: "#,##0_);[Red](#,##0)", 39: "#,##0.00_);(#,##0.00)", 40: "#,##0.00_);[Red](#,##0.00)", 45: "mm:ss",
    46: "[h]:mm:ss", 47: "mmss.0", 48: "##0.0E+0", 49: "@",
}
for _id, _code in {5: "$#,##0_);($#,##0)", 6: "$#,##0_);[Red]($#,##0)", 7: "$#,##0.00_);($#,##0.00)",
                   8: "$#,##0.00_);[Red]($#,##0.00)"}.items():
    BUILTIN_FORMATS[_id] = _code


def local(tag):
    return tag.rsplit("}", 1)[-1]


class Workbook:
    """What the expected text needs of a package: sheets, shared string
    texts, the number format of each cell style, the date system."""

    def __init__(self, path):
        with zipfile.ZipFile(path) as archive:
            self.parts = {name: archive.read(name) for name in archive.namelist()}
        workbook = ET.fromstring(self.parts["xl/workbook.xml"])
        rels = ET.fromstring(self.parts["xl/_rels/workbook.xml.rels"])
        targets = {rel.get("Id"): rel.get("Target") for rel in rels}
        self.date1904 = False
        self.sheets = []
        for element in workbook.iter():
            if local(element.tag) == "workbookPr":
                self.date1904 = (element.get("date1904") or "").lower() in ("1", "true")
            elif local(element.tag) == "sheet":
                target = targets[element.get(REL + "id")].lstrip("/")
                self.sheets.append((element.get("name"), target if target.startswith("xl/") else "xl/" + target))
        self.strings = []
        if "xl/sharedStrings.xml" in self.parts:
            for si in ET.fromstring(self.parts["xl/sharedStrings.xml"]):
                self.strings.append(shared_text(si))
        self.xf_formats = []
        self.num_fmts = {}
        if "xl/styles.xml" in self.parts:
            styles = ET.fromstring(self.parts["xl/styles.xml"])
            for element in styles:
                if local(element.tag) == "numFmts":
                    for fmt in element:
                        self.num_fmts[int(fmt.get("numFmtId"))] = fmt.get("formatCode")
                elif local(element.tag) == "cellXfs":
                    self.xf_formats = [int(xf.get("numFmtId") or 0) for xf in element]

    def format_code(self, style):
        if style is None or style >= len(self.xf_formats):
            return None
        number = self.xf_formats[style]
        if number == 0:
            return None
        return self.num_fmts.get(number, BUILTIN_FORMATS.get(number))


def shared_text(si):
    """Every t of the string but those of phonetic runs, joined."""
    out = []

    def walk(element, phonetic):
        for child in element:
            name = local(child.tag)
            if name == "t" and not phonetic:
                out.append(child.text or "")
            else:
                walk(child, phonetic or name == "rPh")

    walk(si, False)
    return "".join(out)


def format_kind(code):
    """How a code shows numbers, from its first section: "date", "clock",
    "elapsed", "percent" or "number". Quoted literals, escaped, padding and
    fill characters and brackets other than [h], [m] and [s] say nothing;
    an m run is minutes after an h or before an s, months otherwise."""
    date = clock = elapsed = percent = False
    letters = []  # (letter, bracketed elapsed unit) of y, d, h, m, s runs
    i = 0
    while i < len(code):
        ch = code[i]
        lower = ch.lower() if ch.isascii() else ch
        if ch == ";":
            break
        if ch == '"':
            close = code.find('"', i + 1)
            i = len(code) if close < 0 else close + 1
        elif ch in "\\_*":
            i += 2
        elif ch == "[":
            close = code.find("]", i + 1)
            if close < 0:
                break
            inside = code[i + 1:close].lower()
            if inside and inside[0] in "hms" and inside == inside[0] * len(inside):
                letters.append((inside[0], True))
            i = close + 1
        elif ch == "%":
            percent = True
            i += 1
        elif code[i:i + 5].lower() == "am/pm" or code[i:i + 3].lower() == "a/p":
            clock = True
            i += 5 if code[i:i + 5].lower() == "am/pm" else 3
        elif lower in "ydhms" and lower:
            end = i
            while end < len(code) and code[end].lower() == lower:
                end += 1
            letters.append((lower, False))
            i = end
        else:
            i += 1
    for index, (letter, bracketed) in enumerate(letters):
        if bracketed:
            elapsed = True
        elif letter in "yd":
            date = True
        elif letter in "hs":
            clock = True
        else:
            before = letters[index - 1][0] if index > 0 else ""
            after = letters[index + 1][0] if index + 1 < len(letters) else ""
            if before == "h" or after == "s":
                clock = True
            else:
                date = True
    if date:
        return "date"
    if elapsed:
        return "elapsed"
    if clock:
        return "clock"
    return "percent" if percent else "number"


def builtin_kind(number, code):
    """(kind, percent decimals) of format id `number` with `code`."""
    kind = format_kind(code) if code is not None else None
    if kind in ("date", "clock", "elapsed"):
        return kind, 0
    if 14 <= number <= 22 or 45 <= number <= 47:
        return format_kind(BUILTIN_FORMATS[number]), 0
    if number in (9, 10):
        return "percent", 0 if number == 9 else 2
    if kind is None:
        kind = format_kind(BUILTIN_FORMATS[number]) if number in BUILTIN_FORMATS else "number"
    return kind, percent_decimals(code) if kind == "percent" else 0


def fifteen_digits(value):
    """`value` rounded to 15 significant digits, as a Decimal."""
    return decimal.Decimal(format(value, ".14e"))


def shortest(value):
    """The general text: 15 significant digits, positional, no trailing
    zeros, no sign on zero."""
    digits = fifteen_digits(value)
    if digits == 0:
        return "0"
    text = format(digits.normalize(), "f")
    return text


def general(text):
    """The general text of a v element; a text that does not read as a
    finite number stays as written."""
    if not re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", text):
        return text
    value = float(text)
    return shortest(value) if math.isfinite(value) else text


def percent_decimals(code):
    percent = code.find("%")
    if percent < 0:
        return 0
    dot = code.find(".", 0, percent)
    if dot < 0:
        return 0
    return min(sum(1 for ch in code[dot + 1:percent] if ch in "0#?"), 340)


def half_up(value):
    return int(decimal.Decimal(value).quantize(0, decimal.ROUND_HALF_UP))


def clock_text(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def date_text(value, date1904):
    days = math.floor(value)
    if value < 0:
        return shortest(value)
    if date1904:
        date = datetime.date(1904, 1, 1) + datetime.timedelta(days=days)
        text = date.isoformat()
    elif days <= 0:
        return shortest(value)
    elif days == 60:
        text = "1900-02-29"
    else:
        date = datetime.date(1899, 12, 31) + datetime.timedelta(days=days if days < 60 else days - 1)
        text = date.isoformat()
    if value - days > 1e-10:
        seconds = min(half_up((value - days) * 86400), 86399)
        if seconds > 0:
            text += "T" + clock_text(seconds)
    return text


def percent_text(value, decimals):
    rounded = fifteen_digits(value * 100).quantize(decimal.Decimal(1).scaleb(-decimals), decimal.ROUND_HALF_UP)
    if rounded == 0:
        rounded = abs(rounded)
    return format(rounded, "f") + "%"


def number_text(text, style, book):
    """The display text of a numeric cell, and the kind of spelling used."""
    if style is None or style >= len(book.xf_formats):
        return general(text), "number"
    kind, decimals = builtin_kind(book.xf_formats[style], book.format_code(style))
    try:
        value = float(text)
    except ValueError:
        return general(text), "number"
    if kind == "number" or not math.isfinite(value):
        return general(text), "number"
    if kind == "date":
        return date_text(value, book.date1904), "date"
    if kind == "clock":
        if value < 0:
            return shortest(value), "number"
        return clock_text(min(half_up((value - math.floor(value)) * 86400), 86399)), "clock"
    if kind == "elapsed":
        seconds = half_up(abs(value) * 86400)
        return ("-" if value < 0 and seconds else "") + clock_text(seconds), "elapsed"
    return percent_text(value, decimals), "percent %d" % decimals


def cell_text(cell, book):
    """(display text, kind) of one c element."""
    kind = cell.get("t")
    v = next((child.text or "" for child in cell if local(child.tag) == "v"), "")
    if kind in (None, "n"):
        return number_text(v, style_index(cell.get("s")), book) if v else ("", "empty")
    if kind == "s":
        if re.fullmatch(r"\+?[0-9]+", v) and int(v) < len(book.strings):
            return book.strings[int(v)], "text"
        return "", "empty"
    if kind == "b":
        return ("TRUE" if v == "1" or v.lower() == "true" else "FALSE"), "bool"
    if kind == "inlineStr":
        inline = next((child for child in cell if local(child.tag) == "is"), None)
        return (shared_text(inline) if inline is not None else ""), "text"
    return v, "error" if kind == "e" else "text"


def style_index(text):
    if text and re.fullmatch(r"\+?[0-9]+", text) and int(text) < 2 ** 32:
        return int(text)
    return None


def column_index(letters):
    number = 0
    for ch in letters.upper():
        number = number * 26 + ord(ch) - 64
    return number - 1


def parse_ref(ref):
    match = re.fullmatch(r"([A-Za-z]{1,3})([0-9]+)", ref or "")
    if not match or int(match.group(2)) == 0:
        return None
    row, col = int(match.group(2)) - 1, column_index(match.group(1))
    return (row, col) if row <= 1_048_575 and col <= 16_383 else None


def covered_cells(sheet):
    covered = set()
    for element in sheet.iter(MAIN + "mergeCell"):
        parts = (element.get("ref") or "").split(":")
        if len(parts) != 2:
            continue
        first, last = parse_ref(parts[0]), parse_ref(parts[1])
        if not first or not last:
            continue
        top, bottom = sorted((first[0], last[0]))
        left, right = sorted((first[1], last[1]))
        for row in range(top, bottom + 1):
            for col in range(left, right + 1):
                if (row, col) != (top, left):
                    covered.add((row, col))
    return covered


def sheet_cells(book, part):
    """{(row, col): (text, kind)} of the stored cells (the first of a
    repeated coordinate), and the covered coordinates."""
    sheet = ET.fromstring(book.parts[part])
    cells = {}
    for cell in sheet.iter(MAIN + "c"):
        at = parse_ref(cell.get("r"))
        if at is not None and at not in cells:
            cells[at] = cell_text(cell, book)
    return cells, covered_cells(sheet)


def sheet_text(cells, covered):
    if not cells:
        return ""
    rows = max(row for row, _ in cells) + 1
    cols = max(col for _, col in cells) + 1
    lines = []
    if rows * cols <= MAX_DENSE_GRID:
        stored_rows = {row for row, _ in cells}
        merged_rows = {row for row, _ in covered}
        for row in range(rows):
            if row not in stored_rows and row not in merged_rows:
                lines.append("")
                continue
            entries = ["" if (row, col) in covered else cells.get((row, col), ("", ""))[0] for col in range(cols)]
            while entries and entries[-1] == "":
                entries.pop()
            lines.append("\t".join(entries))
        return "\n".join(lines)
    line, last_row, last_col = "", None, 0
    for (row, col) in sorted(cells):
        if (row, col) in covered:
            continue
        if row != last_row:
            if last_row is not None:
                lines.append(line.rstrip("\t"))
            line, last_row, last_col = "", row, 0
        line += "\t" * min(col - last_col, MAX_SPARSE_TABS) + cells[(row, col)][0]
        last_col = col
    lines.append(line.rstrip("\t"))
    return "\n".join(lines)


def respell_reference(text, kind):
    """LibreOffice's CSV text of a cell in the spellings of the sheet text,
    where that can be done from the text alone; None where it cannot."""
    if kind == "date":
        match = re.fullmatch(r"(\d{4}-\d\d-\d\d)(?: (\d\d:\d\d:\d\d))?", text)
        if not match:
            return None
        if not match.group(2) or match.group(2) == "00:00:00":
            return match.group(1)
        return match.group(1) + "T" + match.group(2)
    if kind.startswith("percent"):
        # LibreOffice writes the percentage without the format's decimals.
        match = re.fullmatch(r"(-?[0-9.]+)%", text)
        if not match:
            return None
        return "%.*f%%" % (int(kind.split()[1]), float(match.group(1)))
    if kind in ("clock", "elapsed"):
        # A time as shown, 12-hour ones made 24-hour.
        match = re.fullmatch(r"(\d+):(\d\d)(?::(\d\d))?(?: (AM|PM))?", text)
        if not match:
            return None
        hours = int(match.group(1))
        if match.group(4):
            hours = hours % 12 + (12 if match.group(4) == "PM" else 0)
        return clock_text(hours * 3600 + int(match.group(2)) * 60 + int(match.group(3) or 0))
    if kind == "number":
        return general(text)
    return text


def check_against_reference(name, sheet, cells, covered, reference):
    """Prints the cells whose expected text differs from LibreOffice's."""
    with open(reference, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    notes = []
    for (row, col), (text, kind) in sorted(cells.items()):
        theirs = rows[row][col] if row < len(rows) and col < len(rows[row]) else ""
        if (row, col) in covered:
            continue
        respelled = respell_reference(theirs, kind)
        agree = respelled == text
        if not agree:
            notes.append("  %s %s%d: ours %r (%s), LibreOffice %r" % (
                sheet, openpyxl.utils.get_column_letter(col + 1), row + 1, text, kind, theirs))
    if notes:
        print("%s: cells to review" % name)
        print("\n".join(notes))


def write_expected(path, reference_for=None):
    book = Workbook(path)
    name = os.path.splitext(os.path.basename(path))[0]
    for sheet, part in book.sheets:
        cells, covered = sheet_cells(book, part)
        with open(os.path.join(EXPECTED, "%s-%s.tsv" % (name, sheet)), "w", encoding="utf-8", newline="") as f:
            f.write(sheet_text(cells, covered))
        if reference_for:
            reference = os.path.join(REFERENCE, "%s-%s.csv" % (name, sheet))
            if os.path.exists(reference):
                check_against_reference(name, sheet, cells, covered, reference)
            else:
                print("%s: no reference CSV for sheet %s" % (name, sheet))


def write_reference(path, work):
    """LibreOffice's CSV of every sheet of `path`."""
    shutil.copy(path, work)
    soffice("--convert-to", CSV_OUT, "--outdir", REFERENCE, os.path.basename(path), cwd=work)


# ---------------------------------------------------------------- main

REAL = ["dates.xlsx", "libreoffice.xlsx", "openpyxl_cells.xlsx", "openpyxl_sheets.xlsx", "openpyxl_1904.xlsx",
        "xlsxwriter.xlsx"]
# Odd files LibreOffice opens: they get a reference too.
ODD = ["bad_merges.xlsx", "sst_out_of_range.xlsx"]
# Expected text only: no reference (a 16,384-column CSV, 1,001 CSVs).
EXPECTED_ONLY = ["sparse_xfd.xlsx"]
# Refused or truncated at opening: neither.
HOSTILE = ["sheets_1001.xlsx", "zip_bomb.xlsx"]


def write_all_expected():
    for name in REAL + ODD:
        write_expected(os.path.join(HERE, name), reference_for=True)
    for name in EXPECTED_ONLY:
        write_expected(os.path.join(HERE, name))


def main():
    if sys.argv[1:] == ["--expected-only"]:
        # The workbooks and references as committed; only the expected
        # texts are worked out again.
        shutil.rmtree(EXPECTED, ignore_errors=True)
        os.makedirs(EXPECTED)
        write_all_expected()
        return 0
    for directory in (REFERENCE, EXPECTED):
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
    with tempfile.TemporaryDirectory(prefix="xlsx-fixtures.") as work:
        make_libreoffice(work)
        make_openpyxl_cells(os.path.join(HERE, "openpyxl_cells.xlsx"))
        make_openpyxl_sheets(os.path.join(HERE, "openpyxl_sheets.xlsx"))
        make_openpyxl_1904(os.path.join(HERE, "openpyxl_1904.xlsx"))
        make_xlsxwriter(os.path.join(HERE, "xlsxwriter.xlsx"))
        make_bad_merges(os.path.join(HERE, "bad_merges.xlsx"))
        make_sst_out_of_range(os.path.join(HERE, "sst_out_of_range.xlsx"))
        make_sheets_1001(os.path.join(HERE, "sheets_1001.xlsx"))
        make_zip_bomb(os.path.join(HERE, "zip_bomb.xlsx"))
        make_sparse_xfd(os.path.join(HERE, "sparse_xfd.xlsx"))
        for name in REAL + ODD:
            write_reference(os.path.join(HERE, name), work)
    write_all_expected()
    for name in sorted(os.listdir(HERE)):
        if name.endswith(".xlsx"):
            print("%-28s %7d bytes" % (name, os.path.getsize(os.path.join(HERE, name))))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Makes the table fixtures of this directory and their expected tables.

Each PDF comes from a source beside it:
  calc_borders.fods      spreadsheet, every cell bordered, merged cells;
                         calc_borders.csv is the spreadsheet's own CSV export
                         of the same sheet, cells as shown
  calc_plain.fods        spreadsheet without borders: a narrow column of
                         right-aligned numbers, a long text wrapped in its
                         cells (set at their foot, as Calc does);
                         calc_plain.csv its CSV export
  writer_break.fodt      text document whose ruled table runs onto a second
                         page, heading row repeated (written by this script)
  writer_wrapped.fodt    text document with a ruled table whose cells wrap
                         onto two or three lines
  latex_ruled.tex        tabular with rules round every cell
  latex_booktabs.tex     tabular with top, middle and bottom rules only
  borderless.tex         tabular with no rules, prose above and below
  latex_para.tex         tabular with a p{3cm} column of wrapped text
  calc_rotated.pdf       calc_borders.pdf drawn a quarter turn round on a
                         landscape page that /Rotate 90 shows upright
                         (written by this script with pikepdf)
  prose_two_column.tex   two pages of two-column running text, no table
  not_*.tex, not_*.fodt  text that lines up in columns without being a
                         table: lists, a contents page, numbered code, a
                         list of arguments, a title page's authors, an
                         index, a reference list, a report's nested lists
For every PDF that holds tables, NAME.tables.tsv is what `zarn tables` should
print for it.

Usage: make_fixtures.py [OUTPUT_DIR]   (default: the directory of this script)
Needs LibreOffice, pdflatex (with booktabs, lipsum and listings), pdftotext
and Debian's python3-pikepdf.
"""

import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")
LATEX = ["latex_ruled", "latex_booktabs", "borderless", "latex_para", "prose_two_column", "not_list", "not_contents",
         "not_numbered_code", "not_definition_list", "not_title_authors", "not_index", "not_references"]
CALC = ["calc_borders", "calc_plain"]
WRITER = ["writer_wrapped", "not_writer_list"]


def holds_no_table(name):
    return name == "prose_two_column" or name.startswith("not_")

WRITER_HEADING = ("Item", "Quantity", "Shelf")
WRITER_ROWS = [(f"Valve {n:02d}", str(n * 7 % 97 + 3), f"{'ABCDEF'[n % 6]}-{n % 9 + 1}") for n in range(1, 61)]


def run(command, cwd):
    subprocess.run(command, cwd=cwd, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def soffice(source, conversion, work):
    profile = "file://" + os.path.join(work, "profile")
    run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", conversion, "--outdir", work,
         source], work)


def table_lines(rows, page, num_columns, index):
    lines = [f"# Table {index} (page {page}, {num_columns} columns, {len(rows)} rows)"]
    lines += ["\t".join(row) for row in rows]
    return lines


def write_tsv(path, tables):
    """tables: list of (page, num_columns, rows); tables are parted by an empty line."""
    blocks = ["\n".join(table_lines(rows, page, columns, i + 1)) for i, (page, columns, rows) in enumerate(tables)]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n\n".join(blocks) + "\n")


def tabular_rows(tex):
    """The cell texts of the one tabular in a LaTeX source."""
    start = tex.index(r"\begin{tabular}") + len(r"\begin{tabular}")
    # The column layout argument, braces nested (">{\raggedright}p{3cm}").
    depth = 0
    for end in range(start, len(tex)):
        depth += {"{": 1, "}": -1}.get(tex[end], 0)
        if depth == 0:
            break
    body = tex[end + 1:tex.index(r"\end{tabular}")]
    body = re.sub(r"\\(hline|toprule|midrule|bottomrule)", "", body)
    rows = []
    for line in body.split(r"\\"):
        if line.strip():
            rows.append(tuple(" ".join(re.sub(r"\\textbf\{([^}]*)\}", r"\1", cell).split()) for cell in line.split("&")))
    return rows


def make_latex(name, output, work):
    source = os.path.join(HERE, name + ".tex")
    for _ in range(2):
        run(["pdflatex", "-interaction=batchmode", "-output-directory", work, source], work)
    shutil.copy(os.path.join(work, name + ".pdf"), os.path.join(output, name + ".pdf"))
    if holds_no_table(name):
        return
    with open(source, encoding="utf-8") as f:
        rows = tabular_rows(f.read())
    write_tsv(os.path.join(output, name + ".tables.tsv"), [(1, len(rows[0]), rows)])


def make_calc(name, output, work):
    source = os.path.join(HERE, name + ".fods")
    soffice(source, "pdf", work)
    # Separator, quote, UTF-8, from line 1, no column formats, default
    # language, then: quoted fields as text, special numbers, cells as shown.
    soffice(source, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", work)
    for suffix in ("pdf", "csv"):
        shutil.copy(os.path.join(work, name + "." + suffix), os.path.join(output, name + "." + suffix))


def make_turned(output):
    """calc_rotated.pdf: the bordered sheet's page content drawn turned by a
    quarter (text running up the page) on a page of swapped width and
    height, which /Rotate 90 shows upright again."""
    import pikepdf
    with pikepdf.open(os.path.join(output, "calc_borders.pdf")) as pdf:
        page = pdf.pages[0]
        x0, y0, x1, y1 = (float(v) for v in page.MediaBox)
        width, height = x1 - x0, y1 - y0
        contents = page.Contents
        parts = list(contents) if isinstance(contents, pikepdf.Array) else [contents]
        data = b"\n".join(part.read_bytes() for part in parts)
        page.Contents = pdf.make_stream(b"q 0 1 -1 0 %.4f 0 cm\n" % height + data + b"\nQ\n")
        page.MediaBox = [0, 0, height, width]
        page.Rotate = 90
        pdf.save(os.path.join(output, "calc_rotated.pdf"), static_id=True)


def writer_table_rows(path):
    """The cell texts of the one table of a flat Writer document, each cell's
    paragraphs joined by a space."""
    namespaces = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
                  "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
    rows = []
    for row in ElementTree.parse(path).getroot().iter("{%s}table-row" % namespaces["table"]):
        cells = []
        for cell in row.findall("table:table-cell", namespaces):
            paragraphs = ["".join(p.itertext()) for p in cell.findall("text:p", namespaces)]
            cells.append(" ".join(" ".join(paragraphs).split()))
        rows.append(tuple(cells))
    return rows


def make_writer_file(name, output, work):
    source = os.path.join(HERE, name + ".fodt")
    soffice(source, "pdf", work)
    shutil.copy(os.path.join(work, name + ".pdf"), os.path.join(output, name + ".pdf"))
    if holds_no_table(name):
        return
    rows = writer_table_rows(source)
    write_tsv(os.path.join(output, name + ".tables.tsv"), [(1, len(rows[0]), rows)])


def writer_document():
    def cell(style, text):
        return (f'<table:table-cell table:style-name="{style}" office:value-type="string">'
                f'<text:p text:style-name="{"Bold" if style == "Head" else "Standard"}">{text}</text:p>'
                '</table:table-cell>')

    def row(style, texts):
        return "<table:table-row>" + "".join(cell(style, t) for t in texts) + "</table:table-row>\n"

    body = "".join(row("Body", r) for r in WRITER_ROWS)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
    xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
    office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
  <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
</office:font-face-decls>
<office:styles>
  <style:style style:name="Standard" style:family="paragraph">
    <style:text-properties style:font-name="Liberation Sans" fo:font-size="10pt"/>
  </style:style>
  <style:style style:name="Bold" style:family="paragraph" style:parent-style-name="Standard">
    <style:text-properties fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard">
    <style:paragraph-properties fo:margin-bottom="0.3cm"/>
    <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/>
  </style:style>
</office:styles>
<office:automatic-styles>
  <style:style style:name="Stock" style:family="table">
    <style:table-properties style:width="12cm" table:align="left"/>
  </style:style>
  <style:style style:name="Head" style:family="table-cell">
    <style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/>
  </style:style>
  <style:style style:name="Body" style:family="table-cell">
    <style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/>
  </style:style>
  <style:page-layout style:name="Narrow">
    <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="0.5cm"
        fo:margin-bottom="0.5cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
  </style:page-layout>
</office:automatic-styles>
<office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="Narrow"/>
</office:master-styles>
<office:body>
<office:text>
<text:p text:style-name="Title">Stock list</text:p>
<text:p text:style-name="Standard">Every part held in the store room, counted at the end of the month.</text:p>
<text:p text:style-name="Standard">Shelves are named by aisle and bay.</text:p>
<table:table table:name="Stock" table:style-name="Stock">
<table:table-column table:number-columns-repeated="3"/>
<table:table-header-rows>
{row("Head", WRITER_HEADING)}</table:table-header-rows>
{body}</table:table>
<text:p text:style-name="Standard">End of the stock list.</text:p>
</office:text>
</office:body>
</office:document>
"""


def make_writer(output, work):
    source = os.path.join(output, "writer_break.fodt")
    with open(source, "w", encoding="utf-8") as out:
        out.write(writer_document())
    soffice(source, "pdf", work)
    pdf = os.path.join(output, "writer_break.pdf")
    shutil.copy(os.path.join(work, "writer_break.pdf"), pdf)
    # The rows that fit on the first page, read back from it; the heading
    # row is repeated at the top of the second.
    first_page = subprocess.run(["pdftotext", "-f", "1", "-l", "1", pdf, "-"], env=ENVIRONMENT, check=True,
                                capture_output=True, text=True).stdout
    split = sum(1 for r in WRITER_ROWS if re.search(rf"^{r[0]}$", first_page, re.M))
    heading = [WRITER_HEADING]
    write_tsv(os.path.join(output, "writer_break.tables.tsv"),
              [(1, 3, heading + WRITER_ROWS[:split]), (2, 3, heading + WRITER_ROWS[split:])])


def main():
    output = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else HERE)
    with tempfile.TemporaryDirectory() as work:
        for name in LATEX:
            make_latex(name, output, work)
        for name in CALC:
            make_calc(name, output, work)
        make_turned(output)
        for name in WRITER:
            make_writer_file(name, output, work)
        make_writer(output, work)


if __name__ == "__main__":
    main()

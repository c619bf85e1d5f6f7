#!/usr/bin/python3
"""Makes table.pdf, a LibreOffice export of a Word table, and its oracles.

The table has a shaded heading row and the "Table Grid" borders, so the page
has filled rectangles and stroked rulings. Beside it the script records
table.trace, the output of `mutool trace` (every painted path with its colour
and line width), table.bbox, the words of `pdftotext -bbox-layout`, and
table.pdffonts; the tests read these without the tools.

Usage: make_table_fixture.py [OUTPUT_DIR]   (default: the directory of this script)
Needs python3-docx (Debian's, under /usr/bin/python3), LibreOffice, mupdf-tools
and poppler-utils.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", TZ="UTC")

ROWS = [("Region", "Q1", "Q2"), ("North", "12", "15"), ("South", "9", "11")]


def write_docx(path):
    document = docx.Document()
    document.add_paragraph("Quarterly figures")
    table = document.add_table(rows=len(ROWS), cols=len(ROWS[0]))
    table.style = "Table Grid"
    for r, row in enumerate(ROWS):
        for c, text in enumerate(row):
            cell = table.cell(r, c)
            cell.text = text
            if r == 0:
                shading = OxmlElement("w:shd")
                shading.set(qn("w:val"), "clear")
                shading.set(qn("w:fill"), "D9E2F3")
                cell._tc.get_or_add_tcPr().append(shading)
    document.add_paragraph("After the table.")
    document.save(path)


def record(command, path):
    output = subprocess.run(command, env=ENVIRONMENT, check=True, capture_output=True).stdout
    with open(path, "wb") as out:
        out.write(output)


def main():
    output = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(__file__))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "table.docx")
        write_docx(source)
        profile = "file://" + os.path.join(work, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                        "--outdir", work, source], env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, "table.pdf"), os.path.join(output, "table.pdf"))
    pdf = os.path.join(output, "table.pdf")
    record(["mutool", "trace", pdf], os.path.join(output, "table.trace"))
    record(["pdftotext", "-bbox-layout", pdf, "-"], os.path.join(output, "table.bbox"))
    record(["pdffonts", pdf], os.path.join(output, "table.pdffonts"))


if __name__ == "__main__":
    main()

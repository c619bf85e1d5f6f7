#!/usr/bin/python3
"""Writes a large document for the DOCX reading benchmark with python3-docx:
PARAGRAPHS paragraphs (default 20,000) of plain, bold and italic runs, a
heading every 50 paragraphs and a 5x4 table every 200, about 11 MB of
document.xml.
Usage: /usr/bin/python3 make_large_docx.py OUT.docx [PARAGRAPHS]"""
import sys

import docx

WORDS = ("harbour channel tide berth crane ferry cargo pilot beacon buoy "
         "quay hull keel anchor mooring dredge survey chart depth current").split()


def phrase(seed, length):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(length))


def add_table(document, index):
    table = document.add_table(rows=5, cols=4)
    for row in range(5):
        cells = table.rows[row].cells
        for column in range(4):
            cells[column].text = "t%d r%d c%d %s" % (index, row, column, WORDS[(row + column + index) % len(WORDS)])


def main():
    out = sys.argv[1]
    paragraphs = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000
    document = docx.Document()
    for index in range(paragraphs):
        if index % 50 == 0:
            document.add_heading("Section %d: %s" % (index // 50 + 1, phrase(index, 3)), level=1 + (index // 50) % 3)
        if index % 200 == 0:
            add_table(document, index // 200)
        paragraph = document.add_paragraph("Paragraph %d opens with %s, " % (index, phrase(index, 9)))
        paragraph.add_run(phrase(index + 1, 4)).bold = True
        paragraph.add_run(" then " + phrase(index + 2, 5) + " and ")
        paragraph.add_run(phrase(index + 3, 4)).italic = True
        paragraph.add_run(", closing with %s." % phrase(index + 4, 22))
    document.save(out)


if __name__ == "__main__":
    main()

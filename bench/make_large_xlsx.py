#!/usr/bin/env python3
"""Writes a large workbook for the XLSX reading benchmark with openpyxl: one
sheet of 200,000 cells (20,000 rows of 10 columns) mixing numbers, inline
strings, dates, formulas and booleans, plus a small second sheet.
Usage: make_large_xlsx.py OUT.xlsx [CELLS]   (needs python3-openpyxl)"""
import datetime
import sys

from openpyxl import Workbook

WORDS = ("north south east west quarterly revenue margin forecast budget "
         "actual variance region product channel customer segment").split()


def main():
    out = sys.argv[1]
    cells = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    columns = 10
    book = Workbook(write_only=True)
    sheet = book.create_sheet("Data")
    sheet.append(["id", "region", "product", "units", "price", "total", "date", "note", "ratio", "flag"])
    start = datetime.date(2020, 1, 1)
    for row in range(1, cells // columns):
        excel_row = row + 1
        sheet.append([
            row,
            WORDS[row % 4],
            "%s %s" % (WORDS[4 + row % 7], WORDS[(row * 3) % len(WORDS)]),
            (row * 37) % 1000,
            round(((row * 13) % 500) / 7.0, 2),
            "=D%d*E%d" % (excel_row, excel_row),
            start + datetime.timedelta(days=row % 1500),
            "row %d of the generated sheet" % row,
            (row % 97) / 97.0,
            row % 3 == 0,
        ])
    small = book.create_sheet("Notes")
    for row in range(20):
        small.append(["note %d" % row, row])
    book.save(out)


if __name__ == "__main__":
    main()

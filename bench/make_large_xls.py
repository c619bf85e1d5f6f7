#!/usr/bin/python3
"""Writes a large Excel 97-2003 workbook for the XLS reading benchmark with
xlwt: sheets of 10 columns mixing integers, decimals, shared strings, dates,
formulas and booleans, 200,000 cells by default (20,000 rows), a new sheet
every 60,000 rows, plus a small notes sheet.
Usage: make_large_xls.py OUT.xls [CELLS]   (needs python3-xlwt)"""
import datetime
import sys

import xlwt

WORDS = ("north south east west quarterly revenue margin forecast budget "
         "actual variance region product channel customer segment").split()
COLUMNS = 10
ROWS_PER_SHEET = 60_000


def write_header(sheet):
    for col, name in enumerate(["id", "region", "product", "units", "price", "total", "date", "note", "ratio",
                                "flag"]):
        sheet.write(0, col, name)


def main():
    out = sys.argv[1]
    cells = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    rows = cells // COLUMNS
    book = xlwt.Workbook(encoding="utf-8")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    ratio_style = xlwt.easyxf(num_format_str="0.00%")
    start = datetime.date(2020, 1, 1)
    sheet = None
    for row in range(1, rows):
        local = (row - 1) % ROWS_PER_SHEET + 1
        if local == 1:
            sheet = book.add_sheet("Data %d" % ((row - 1) // ROWS_PER_SHEET + 1))
            write_header(sheet)
        excel_row = local + 1
        sheet.write(local, 0, row)
        sheet.write(local, 1, WORDS[row % 4])
        sheet.write(local, 2, "%s %s" % (WORDS[4 + row % 7], WORDS[(row * 3) % len(WORDS)]))
        sheet.write(local, 3, (row * 37) % 1000)
        sheet.write(local, 4, round(((row * 13) % 500) / 7.0, 2))
        sheet.write(local, 5, xlwt.Formula("D%d*E%d" % (excel_row, excel_row)))
        sheet.write(local, 6, start + datetime.timedelta(days=row % 1500), date_style)
        sheet.write(local, 7, "row %d of the generated sheet" % row)
        sheet.write(local, 8, (row % 97) / 97.0, ratio_style)
        sheet.write(local, 9, row % 3 == 0)
    notes = book.add_sheet("Notes")
    for row in range(20):
        notes.write(row, 0, "note %d" % row)
        notes.write(row, 1, row)
    book.save(out)


if __name__ == "__main__":
    main()

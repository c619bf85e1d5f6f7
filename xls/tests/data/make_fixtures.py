#!/usr/bin/python3
"""Writes the XLS fixtures of this directory and, under reference/, what
xls2csv and LibreOffice's CSV export give for each, so the values the
tests expect can be checked against two other readers.

Needs soffice (with Calc), ssconvert (Gnumeric), python3-xlwt,
python3-openpyxl and xls2csv, so it is run by hand, never in CI:

    /usr/bin/python3 xls/tests/data/make_fixtures.py [NAME...]

With names (strings, xlwt, date1904, chart, formulas, gnumeric), only those
fixtures and their references are written again.

- strings.xls: LibreOffice from a CSV: 6,000 unique strings (every tenth
  Greek) so the shared-string table runs over many CONTINUE records, then
  dates, percentages and times.
- xlwt.xls: RK integers and hundredths, NUMBER, booleans, error cells, date,
  time and percent formats, merged ranges, a string formula and a hidden
  second sheet.
- date1904.xls: xlwt with the 1904 date system.
- chart.xls: an openpyxl workbook with a chart and merged cells, saved as
  XLSX and converted to XLS by LibreOffice.
- formulas.xls: an openpyxl workbook of formulas, converted by LibreOffice,
  which computes them and stores their results: numbers, strings (each in
  a STRING record after its FORMULA), an empty string, booleans, an error,
  a 300-character string, and a second sheet with a Greek name and text.
- gnumeric.xls: Gnumeric's ssconvert from xlsx/tests/data/xlsxwriter.xlsx:
  another writer, which stores rich text as RSTRING records, and dates,
  times, merges, a link, a hidden sheet and a far cell.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
import openpyxl.chart
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "reference")
PROFILE = "file:///tmp/lo_xlsfix"
CSV_IN = "CSV:44,34,76,1,,1033,false,true,false,false,true"

# The string of row k (0-based) of strings.xls; the test rebuilds the same.
GREEK = "αβγδεζηθικλμνξοπρστυφχψω"


def string_of(k):
    if k % 10 == 0:
        return "%s %d" % (GREEK[k % len(GREEK):] + GREEK[: k % len(GREEK)], k)
    return "string %05d" % k


STRING_COUNT = 6000
TAIL_ROWS = [
    "2024-01-31,12.5%,1234.5,12:30:00,2024-01-31 12:30",
    "1999-12-31,50%,-0.25,23:59:59,2000-02-29 06:00",
    "2000-01-01,100%,42,00:00:01,1970-01-01 00:00",
]


def soffice(args, cwd):
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + PROFILE] + args,
                   cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_strings(tmp):
    src = os.path.join(tmp, "strings.csv")
    with open(src, "w", encoding="utf-8") as out:
        for k in range(STRING_COUNT):
            out.write(string_of(k) + "\n")
        for row in TAIL_ROWS:
            out.write(row + "\n")
    soffice(["--infilter=" + CSV_IN, "--convert-to", 'xls:MS Excel 97', "--outdir", tmp, src], tmp)
    shutil.copy(os.path.join(tmp, "strings.xls"), os.path.join(HERE, "strings.xls"))


def make_xlwt():
    book = xlwt.Workbook()
    sheet = book.add_sheet("Values")
    styles = {code: xlwt.easyxf(num_format_str=code)
              for code in ["yyyy-mm-dd", "hh:mm:ss", "mm:ss", "[h]:mm", "0.00%"]}
    # Row 0: RK integers and hundredths; row 1: values only a NUMBER holds.
    for col, value in enumerate([1, -7, 536870911, 12.34, -0.05]):
        sheet.write(0, col, value)
    for col, value in enumerate([0.1, 1e100, -1234.5678, 536870912]):
        sheet.write(1, col, value)
    # Row 2: booleans, a formula and error cells.
    sheet.write(2, 0, True)
    sheet.write(2, 1, False)
    sheet.write(2, 2, xlwt.Formula("1/0"))
    sheet.row(2).set_cell_error(3, "#DIV/0!")
    sheet.row(2).set_cell_error(4, 0x2A)  # #N/A, which xlwt knows only by code
    # Row 3: the formats.
    sheet.write(3, 0, datetime.date(2024, 1, 31), styles["yyyy-mm-dd"])
    sheet.write(3, 1, datetime.time(12, 30, 0), styles["hh:mm:ss"])
    sheet.write(3, 2, 62.5 / 24 / 60, styles["mm:ss"])  # 62.5 minutes: 1:02:30
    sheet.write(3, 3, 1.5, styles["[h]:mm"])
    sheet.write(3, 4, 0.125, styles["0.00%"])
    # Row 4: a formula with a string result; xlwt caches no result.
    sheet.write(4, 0, "left")
    sheet.write(4, 1, xlwt.Formula('"ab"&"cd"'))
    # Rows 5-7: merged ranges.
    sheet.write_merge(5, 6, 0, 1, "merged 2x2")
    sheet.write_merge(7, 7, 2, 4, "merged 1x3")
    hidden = book.add_sheet("Hidden")
    hidden.write(0, 0, "in hidden sheet")
    hidden.write(0, 1, 3)
    hidden.visibility = 1
    book.save(os.path.join(HERE, "xlwt.xls"))


def make_date1904():
    book = xlwt.Workbook()
    book.dates_1904 = True
    sheet = book.add_sheet("Dates")
    style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    sheet.write(0, 0, datetime.date(2024, 1, 31), style)
    sheet.write(0, 1, datetime.date(1904, 1, 2), style)
    sheet.write(0, 2, 10)
    book.save(os.path.join(HERE, "date1904.xls"))


def make_chart(tmp):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Chart"
    sheet.append(["name", "count"])
    for k in range(1, 6):
        sheet.append(["item %d" % k, k * 10])
    chart = openpyxl.chart.BarChart()
    chart.add_data(openpyxl.chart.Reference(sheet, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    sheet.add_chart(chart, "D2")
    sheet["A8"] = "merged after chart"
    sheet.merge_cells("A8:C9")
    sheet["A11"] = "last"
    src = os.path.join(tmp, "chart.xlsx")
    book.save(src)
    soffice(["--convert-to", 'xls:MS Excel 97', "--outdir", tmp, src], tmp)
    shutil.copy(os.path.join(tmp, "chart.xls"), os.path.join(HERE, "chart.xls"))


def make_formulas(tmp):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Formulas"
    sheet.append(["name", "qty", "price", "total", "label", "flag"])
    for row, (name, qty, price) in enumerate([("apple", 3, 0.5), ("pear", 10, 0.25), ("plum", 7, 1.125),
                                              ("fig", 0, 2.0)], start=2):
        sheet.append([name, qty, price, "=B%d*C%d" % (row, row), '=UPPER(A%d)&"-"&B%d' % (row, row),
                      "=B%d>5" % row])
    sheet.append(["sum", "=SUM(B2:B5)", None, "=SUM(D2:D5)", '=IF(D6>5,"big","small")', "=1/0"])
    sheet["A8"] = "empty string result"
    sheet["B8"] = '=""'
    sheet["A9"] = "date"
    sheet["B9"] = datetime.date(2024, 2, 29)
    sheet["B9"].number_format = "yyyy-mm-dd"
    sheet["C9"] = '=TEXT(B9,"dd mmm yyyy")'
    sheet["A10"] = "long"
    sheet["B10"] = '=REPT("ab",150)'
    greek = book.create_sheet("Ελληνικά")
    greek["A1"] = "Καλημέρα"
    greek["B1"] = '=A1&" κόσμε"'
    src = os.path.join(tmp, "formulas.xlsx")
    book.save(src)
    soffice(["--convert-to", 'xls:MS Excel 97', "--outdir", tmp, src], tmp)
    shutil.copy(os.path.join(tmp, "formulas.xls"), os.path.join(HERE, "formulas.xls"))


def make_gnumeric(tmp):
    source = os.path.join(HERE, "..", "..", "..", "xlsx", "tests", "data", "xlsxwriter.xlsx")
    subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff8", source, os.path.join(HERE, "gnumeric.xls")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


MAKERS = {
    "strings": make_strings,
    "xlwt": lambda tmp: make_xlwt(),
    "date1904": lambda tmp: make_date1904(),
    "chart": make_chart,
    "formulas": make_formulas,
    "gnumeric": make_gnumeric,
}


def write_references(tmp, names):
    os.makedirs(REFERENCE, exist_ok=True)
    for name in names:
        path = os.path.join(HERE, name + ".xls")
        result = subprocess.run(["xls2csv", "-d", "utf-8", path], capture_output=True, check=True)
        with open(os.path.join(REFERENCE, name + ".xls2csv.csv"), "wb") as out:
            out.write(result.stdout)
        # Every sheet, each to its own CSV (UTF-8, comma, quote).
        shutil.copy(path, os.path.join(tmp, name + ".xls"))
        soffice(["--convert-to", 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1',
                 "--outdir", tmp, os.path.join(tmp, name + ".xls")], tmp)
        for entry in sorted(os.listdir(tmp)):
            if entry.startswith(name + "-") and entry.endswith(".csv"):
                shutil.move(os.path.join(tmp, entry), os.path.join(REFERENCE, entry.replace(".csv", ".lo.csv")))


def main():
    names = sys.argv[1:] or list(MAKERS)
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            MAKERS[name](tmp)
        write_references(tmp, names)
    return 0


if __name__ == "__main__":
    sys.exit(main())

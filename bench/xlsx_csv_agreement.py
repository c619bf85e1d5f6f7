#!/usr/bin/env python3
"""Compares zarn's tables of XLSX workbooks or ODS spreadsheets with
LibreOffice's CSV of the same files, cell for cell, allowing the spellings zarn uses on purpose: ISO
dates (a "T" before the time of a date-time), TRUE/FALSE, a time-only cell as
its serial number, numbers as their shortest decimal, text in composed form.
Formulas whose file holds no cached result (openpyxl writes none) come out
empty, where LibreOffice computes them.

Usage: xlsx_csv_agreement.py ZARN REFDIR FILE.xlsx|FILE.ods...
REFDIR/<name>/ holds LibreOffice's CSV of every sheet of <name>.xlsx, made by
  soffice --headless --convert-to \
    'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' FILE.xlsx
(one <name>-<sheet>.csv per sheet). Sheets whose CSV holds no text are left
out, as zarn gives no table for them. Merged cells are laid out on the grid
by their spans. Prints one line per file and the
mismatching cells with -v; exits 1 when any cell disagrees."""
import csv
import os
import datetime
import json
import re
import subprocess
import sys
import unicodedata
import zipfile
import xml.etree.ElementTree as ET

MONTHS = {m: i + 1 for i, m in enumerate(
    "jan feb mar apr may jun jul aug sep oct nov dec".split())}


TABLE_NS = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"


def sheet_names(path):
    """The workbook's sheet names in order (an .xlsx workbook or an .ods
    spreadsheet)."""
    with zipfile.ZipFile(path) as z:
        if path.endswith(".ods"):
            root = ET.fromstring(z.read("content.xml"))
            return [e.get("{%s}name" % TABLE_NS) for e in root.iter("{%s}table" % TABLE_NS)]
        root = ET.fromstring(z.read("xl/workbook.xml"))
    return [e.get("name") for e in root.iter() if e.tag.endswith("}sheet") or e.tag == "sheet"]


def reference_sheets(refdir, name, sheets):
    out = []
    for sheet in sheets:
        path = "%s/%s/%s-%s.csv" % (refdir, name, name, sheet)
        try:
            with open(path, newline="", encoding="utf-8") as f:
                rows = list(csv.reader(f))
        except FileNotFoundError:
            if len(sheets) == 1:
                with open("%s/%s/%s.csv" % (refdir, name, name), newline="", encoding="utf-8") as f:
                    rows = list(csv.reader(f))
            else:
                raise
        rows = [r for r in rows if any(c != "" for c in r)]
        if rows:
            out.append((sheet, rows))
    return out


def inline_text(inlines):
    out = []
    for node in inlines:
        if "text" in node:
            out.append(node["text"])
        out.append(inline_text(node.get("content", [])))
    return "".join(out)


def cell_text(cell):
    return "\n".join(inline_text(block.get("content", [])) for block in cell["content"])


def grid_rows(table):
    """The table's rows as a grid: a spanning cell's text at its first
    position, the positions it covers empty, so columns line up as in the
    sheet."""
    taken = {}
    rows = []
    for r, row in enumerate(table["rows"]):
        out = []
        c = 0
        for cell in row["cells"]:
            while taken.get((r, c)):
                out.append("")
                c += 1
            out.append(cell_text(cell))
            for dr in range(cell["row_span"]):
                for dc in range(cell["col_span"]):
                    taken[(r + dr, c + dc)] = True
            out.extend([""] * (cell["col_span"] - 1))
            c += cell["col_span"]
        rows.append(out)
    return rows


def zarn_tables(zarn, path):
    """The tables of `zarn -O json`, each a list of rows of cells."""
    run = subprocess.run([zarn, "-O", "json", path], capture_output=True)
    tables = []
    if run.returncode == 0:
        for block in json.loads(run.stdout)["content"]:
            if block["type"] == "table":
                tables.append([r for r in grid_rows(block["table"]) if any(c != "" for c in r)])
    return run.returncode, tables


def as_number(text):
    text = text.strip()
    if text.endswith("%"):
        value = as_number(text[:-1])
        return None if value is None else value / 100
    try:
        return float(text.replace(",", ""))
    except ValueError:
        return None


DATE_FORMS = [
    (re.compile(r"^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2}))?)?$"), "ymd"),
    (re.compile(r"^(\d{1,2})/(\d{1,2})/(\d{2,4})(?: (\d{1,2}):(\d{2})(?::(\d{2}))?(?: ?([AP]M))?)?$", re.I), "mdy"),
    (re.compile(r"^(\d{1,2})-([A-Za-z]{3})-(\d{2,4})$"), "dmony"),
]


def as_datetime(text):
    for pattern, form in DATE_FORMS:
        m = pattern.match(text.strip())
        if not m:
            continue
        g = m.groups()
        try:
            if form == "ymd":
                year, month, day = int(g[0]), int(g[1]), int(g[2])
                h, mi, s, ampm = g[3], g[4], g[5], None
            elif form == "mdy":
                month, day, year = int(g[0]), int(g[1]), int(g[2])
                h, mi, s, ampm = g[3], g[4], g[5], g[6]
            else:
                day, month, year = int(g[0]), MONTHS[g[1].lower()], int(g[2])
                h = mi = s = ampm = None
            if year < 100:
                year += 1900 if year >= 30 else 2000
            hour = int(h) if h else 0
            if ampm:
                hour = hour % 12 + (12 if ampm.upper() == "PM" else 0)
            return datetime.datetime(year, month, day, hour, int(mi) if mi else 0, int(s) if s else 0)
        except (ValueError, KeyError):
            return None
    return None


def as_time_fraction(text):
    m = re.match(r"^(\d{1,3}):(\d{2})(?::(\d{2}))?(?: ?([AP]M))?$", text.strip(), re.I)
    if not m:
        return None
    hour = int(m.group(1))
    if m.group(4):
        hour = hour % 12 + (12 if m.group(4).upper() == "PM" else 0)
    return (hour * 3600 + int(m.group(2)) * 60 + int(m.group(3) or 0)) / 86400


def cells_agree(ours, theirs):
    # zarn puts every text in Unicode composed form (the Ohm sign becomes Omega).
    if ours == theirs or ours == unicodedata.normalize("NFC", theirs):
        return True
    if ours.upper() == theirs.upper() and ours.upper() in ("TRUE", "FALSE"):
        return True
    a, b = as_number(ours), as_number(theirs)
    if a is not None and b is not None:
        return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))
    da, db = as_datetime(ours), as_datetime(theirs)
    if da is not None and db is not None:
        # The reference shows only what its format shows: compare that much.
        if db.hour == db.minute == db.second == 0:
            return da.date() == db.date()
        return abs((da - db).total_seconds()) <= 1
    t = as_time_fraction(theirs)
    if t is not None and a is not None:
        return abs((a % 1) - t) <= 1 / 86400
    # A spreadsheet's time cell keeps the text it shows, in its own form.
    u = as_time_fraction(ours)
    if t is not None and u is not None:
        return abs(u - t) <= 1 / 86400
    return False


def compare(zarn, refdir, path, verbose):
    name = os.path.splitext(os.path.basename(path))[0]
    status, tables = zarn_tables(zarn, path)
    reference = reference_sheets(refdir, name, sheet_names(path))
    cells = bad = 0
    notes = []
    if status != 0:
        notes.append("exit status %d" % status)
    if len(tables) != len(reference):
        notes.append("%d tables, %d sheets with text" % (len(tables), len(reference)))
    for (sheet, ref_rows), rows in zip(reference, tables):
        if len(rows) != len(ref_rows):
            notes.append("sheet %s: %d rows, reference %d" % (sheet, len(rows), len(ref_rows)))
        for r, (ours, theirs) in enumerate(zip(rows, ref_rows)):
            width = max(len(ours), len(theirs))
            for c in range(width):
                a = ours[c] if c < len(ours) else ""
                b = theirs[c] if c < len(theirs) else ""
                cells += 1
                if not cells_agree(a, b):
                    bad += 1
                    if verbose and bad <= 20:
                        notes.append("sheet %s row %d col %d: %r vs %r" % (sheet, r + 1, c + 1, a, b))
    return cells, bad, notes


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv
    if len(args) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    zarn, refdir, files = args[0], args[1], args[2:]
    total = total_bad = 0
    failed = False
    for path in files:
        cells, bad, notes = compare(zarn, refdir, path, verbose)
        total += cells
        total_bad += bad
        structural = [n for n in notes if not n.startswith("sheet ") or "rows" in n]
        failed |= bad > 0 or bool(structural)
        print("%-50s %7d cells %5d differ%s" % (path.rsplit("/", 1)[-1], cells, bad,
                                              "".join("\n    " + n for n in notes)))
    print("total: %d cells, %d differ (%.4f agree)" % (total, total_bad, 1 - total_bad / max(total, 1)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

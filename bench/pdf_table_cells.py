#!/usr/bin/env python3
"""Scores the tables zarn finds in PDFs against the cells they are known to
hold.

usage: pdf_table_cells.py PATH... [--zarn BIN] [--timeout SECONDS] [--show N]

Each PATH is a PDF or a directory, searched recursively for *.pdf files;
a NAME.pdf is scored when NAME.cells.json lies beside it, holding the
expected rows of cells as lists of strings (bench/make_table_pdfs.py writes
such pairs). Others are counted and skipped. Each file is read by

  zarn --out json NAME.pdf

and every table of its content is taken, nested ones included. A cell's
text is the text of its blocks, normalised as bench/pdf_word_recall.py
normalises (NFKC, quotes and dashes unified) with white space collapsed, so
a cell whose text wraps over lines still equals the expected string.

  tables  the tables zarn found
  cells   the expected non-empty cells
  R       cell recall: the share of the expected non-empty cells (a
          multiset of texts) found as cells of zarn's tables
  P       cell precision: the share of zarn's non-empty table cells that are
          expected cells
  rows, cols
          rows and columns of the table sharing the most cells with the
          expected ones, against the expected counts ("5/6" is zarn's 5 of
          6); "=" marks a count that agrees

An expected list with no rows is a document that holds no table (a list
laid out in columns, say); it is scored only by the tables zarn finds in it,
which should be none. A zarn run that fails or passes --timeout seconds
(default 120) scores 0 and is named. --show N lists, for each table
document, up to N expected cells zarn lacks and N cells of its own that
were not expected.

The summary gives the table documents with their mean recall and precision
and how many have the row and the column count right, and the documents
without tables in which zarn found none.

  python3 bench/make_table_pdfs.py /tmp/tableset
  python3 bench/pdf_table_cells.py /tmp/tableset --show 5
"""
import argparse
import collections
import importlib.util
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("pdf_text_quality", os.path.join(HERE, "pdf_text_quality.py"))
quality = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(quality)


def inline_text(inlines):
    parts = []
    for inline in inlines or []:
        if not isinstance(inline, dict):
            continue
        kind = inline.get("type")
        if kind in ("text", "code"):
            parts.append(inline.get("text", ""))
        elif kind == "link":
            parts.append(inline_text(inline.get("content")))
        elif kind in ("soft_break", "line_break"):
            parts.append(" ")
    return "".join(parts)


def block_text(blocks):
    """The text of JSON blocks, each block apart from the next by a space."""
    texts = []
    for block in blocks or []:
        if not isinstance(block, dict):
            continue
        kind = block.get("type")
        if kind in ("heading", "paragraph"):
            texts.append(inline_text(block.get("content")))
        elif kind == "code_block":
            texts.append(block.get("text", ""))
        elif kind == "list":
            texts.extend(block_text(item.get("content")) for item in block.get("items") or [])
        elif kind == "table":
            for row in (block.get("table") or {}).get("rows", []):
                texts.extend(block_text(cell.get("content")) for cell in row.get("cells", []))
        elif kind in ("section", "shape"):
            texts.append(block_text(block.get("children")))
    return " ".join(text for text in texts if text)


def cell_text(text):
    return " ".join(quality.normalise(text).split())


def table_cells(table):
    """The rows of a JSON table as lists of cell texts."""
    return [[cell_text(block_text(cell.get("content"))) for cell in row.get("cells", [])]
            for row in table.get("rows", [])]


def non_empty(rows):
    return [text for row in rows for text in row if text]


# rows and columns of the best table are None when zarn found no table.
Score = collections.namedtuple("Score", "recall precision rows columns missing unexpected")


def score(expected, tables):
    """Scores zarn's tables (each a list of rows of cell texts, with its
    column count) against the expected rows of cells."""
    wanted = [cell_text(text) for text in non_empty(expected)]
    found = [text for rows, _ in tables for text in non_empty(rows)]
    shared = collections.Counter(wanted) & collections.Counter(found)
    best = max(tables, key=lambda t: sum((collections.Counter(non_empty(t[0])) & shared).values()),
               default=None)
    return Score(quality.recall(wanted, found), quality.recall(found, wanted) if found else None,
                 len(best[0]) if best else None, best[1] if best else None,
                 list((collections.Counter(wanted) - collections.Counter(found)).elements()),
                 list((collections.Counter(found) - collections.Counter(wanted)).elements()))


Row = collections.namedtuple("Row", "file status expected tables score")


def measure(path, expected, zarn, timeout):
    status, text = quality.run([zarn, "--out", "json", path], timeout)
    if status != 0:
        return Row(path, "timeout" if status is None else "exit %d" % status, expected, 0, score(expected, []))
    try:
        document = json.loads(text)
    except ValueError:
        return Row(path, "no JSON", expected, 0, score(expected, []))
    tables = [(table_cells(t), t.get("num_columns", 0)) for t in quality.block_tables(document.get("content"))]
    return Row(path, "ok", expected, len(tables), score(expected, tables))


def expected_cells(pdf):
    path = pdf[:-4] + ".cells.json"
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as stream:
        return json.load(stream)


def count_against(found, expected):
    if found is None:
        return "-"
    return "%d/%d%s" % (found, expected, "=" if found == expected else "")


def figure(value):
    return "-" if value is None else "%.3f" % value


def report(rows, skipped, show, out):
    width = max([len(row.file) for row in rows] + [4])
    out.write("%-*s %6s %5s %6s %6s %6s %6s  %s\n" % (width, "file", "tables", "cells", "R", "P", "rows", "cols",
                                                      "status"))
    for row in rows:
        if row.expected:
            columns = max(len(r) for r in row.expected)
            out.write("%-*s %6d %5d %6s %6s %6s %6s  %s\n" % (
                width, row.file, row.tables, len(non_empty(row.expected)), figure(row.score.recall),
                figure(row.score.precision), count_against(row.score.rows, len(row.expected)),
                count_against(row.score.columns, columns), row.status))
        else:
            verdict = "no table expected" + ("" if row.tables == 0 else ", %d found" % row.tables)
            out.write("%-*s %6d %5s %6s %6s %6s %6s  %s; %s\n" % (width, row.file, row.tables, "-", "-", "-", "-",
                                                                  "-", row.status, verdict))
        if show and row.score.missing:
            out.write("    missing:    %s\n" % " | ".join(row.score.missing[:show]))
        if show and row.score.unexpected:
            out.write("    unexpected: %s\n" % " | ".join(row.score.unexpected[:show]))

    tabled = [row for row in rows if row.expected]
    listed = [row for row in rows if not row.expected]
    precisions = [row.score.precision for row in tabled if row.score.precision is not None]
    out.write("\n%d table documents: mean cell recall %.3f, mean cell precision %s (of %d with table cells); "
              "row count right in %d, column count right in %d\n" % (
                  len(tabled), sum(row.score.recall for row in tabled) / len(tabled) if tabled else 0.0,
                  figure(sum(precisions) / len(precisions) if precisions else None), len(precisions),
                  sum(1 for row in tabled if row.score.rows == len(row.expected)),
                  sum(1 for row in tabled if row.score.columns == max(len(r) for r in row.expected))))
    out.write("%d documents without tables: no table found in %d\n" % (
        len(listed), sum(1 for row in listed if row.tables == 0 and row.status == "ok")))
    if skipped:
        out.write("%d PDFs without a .cells.json skipped\n" % skipped)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Table cells of zarn against the expected ones.")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--zarn", default="build/release/app/zarn")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--show", type=int, default=0, metavar="N")
    args = parser.parse_args(argv)
    rows = []
    skipped = 0
    for pdf in quality.pdf_files(args.paths):
        expected = expected_cells(pdf)
        if expected is None:
            skipped += 1
            continue
        rows.append(measure(pdf, expected, args.zarn, args.timeout))
    report(rows, skipped, args.show, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())

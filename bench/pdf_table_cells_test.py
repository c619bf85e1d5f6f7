#!/usr/bin/env python3
"""Checks bench/pdf_table_cells.py: cell texts read from zarn's JSON, the
scores against the expected cells with the best-matching table, and a whole
run with a stand-in zarn."""
import contextlib
import importlib.util
import io
import json
import os
import stat
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("pdf_table_cells", os.path.join(HERE, "pdf_table_cells.py"))
cells = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(cells)


def text(value):
    return {"type": "text", "id": 0, "text": value, "style": {}}


def paragraph(*inlines):
    return {"type": "paragraph", "id": 0, "content": list(inlines)}


def table_block(rows, columns=None):
    """A JSON table block of rows of cell texts, each cell one paragraph."""
    return {"type": "table", "id": 0, "table": {
        "num_columns": columns if columns is not None else max(len(r) for r in rows),
        "rows": [{"id": 0, "is_header": False,
                  "cells": [{"id": 0, "col_span": 1, "row_span": 1, "content": [paragraph(text(t))] if t else []}
                            for t in row]} for row in rows]}}


class CellText(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("one paragraph", [paragraph(text("Oslo"))], "Oslo"),
            ("soft break inside a wrapped cell", [paragraph(text("Drives nails"), {"type": "soft_break", "id": 0},
                                                            text("into timber"))], "Drives nails into timber"),
            ("white space collapsed", [paragraph(text("  450 \n g "))], "450 g"),
            ("paragraphs joined", [paragraph(text("first")), paragraph(text("second"))], "first second"),
            ("link text kept", [paragraph({"type": "link", "id": 0, "url": "u", "content": [text("site")]})],
             "site"),
            ("list items", [{"type": "list", "id": 0, "kind": "unordered", "start": 1,
                             "items": [{"id": 0, "content": [paragraph(text("a"))]},
                                       {"id": 0, "content": [paragraph(text("b"))]}]}], "a b"),
            ("curly quotes and ligatures normalised", [paragraph(text("\u201c\ufb01le\u201d"))], '"file"'),
            ("empty", [], ""),
        ]
        for name, blocks, expected in cases:
            with self.subTest(name):
                self.assertEqual(cells.cell_text(cells.block_text(blocks)), expected)

    def test_table_cells(self):
        self.assertEqual(cells.table_cells(table_block([["a", ""], ["b", "c"]])["table"]), [["a", ""], ["b", "c"]])


class Score(unittest.TestCase):
    expected = [["City", "Country"], ["Oslo", "Norway"], ["Valletta", "Malta"]]

    def test_cases(self):
        # (rows of cells, num_columns) of each table zarn found.
        exact = ([["City", "Country"], ["Oslo", "Norway"], ["Valletta", "Malta"]], 2)
        cases = [
            ("exact", [exact], (1.0, 1.0, 3, 2)),
            ("no table", [], (0.0, None, None, None)),
            ("rows merged into one cell", [([["City", "Country"], ["Oslo Valletta", "Norway Malta"]], 2)],
             (2 / 6, 2 / 4, 2, 2)),
            ("a wrapped line as a row of its own", [([["City", "Country"], ["Oslo", "Norway"], ["Valletta", ""],
                                                      ["", "Malta"]], 2)], (1.0, 1.0, 4, 2)),
            ("prose taken in as a column",
             [([["City", "Country", "The capitals"], ["Oslo", "Norway", "below are"], ["Valletta", "Malta", ""]],
               3)], (1.0, 6 / 8, 3, 3)),
            ("best table is the one sharing most cells, not the largest",
             [([["p", "q", "r", "s"], ["t", "u", "v", "w"]], 4), exact, ([["Oslo"]], 1)], (1.0, 6 / 15, 3, 2)),
            ("a cell counts once", [([["Oslo", "Oslo"], ["City", "Country"]], 2)], (3 / 6, 3 / 4, 2, 2)),
        ]
        for name, tables, wanted in cases:
            with self.subTest(name):
                result = cells.score(self.expected, tables)
                self.assertEqual(result.rows, wanted[2])
                self.assertEqual(result.columns, wanted[3])
                self.assertAlmostEqual(result.recall, wanted[0])
                if wanted[1] is None:
                    self.assertIsNone(result.precision)
                else:
                    self.assertAlmostEqual(result.precision, wanted[1])

    def test_missing_and_unexpected(self):
        result = cells.score(self.expected, [([["City", "Country"], ["Oslo Norway", ""]], 2)])
        self.assertEqual(result.missing, ["Oslo", "Norway", "Valletta", "Malta"])
        self.assertEqual(result.unexpected, ["Oslo Norway"])


def write_program(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as stream:
        stream.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


class WholeRun(unittest.TestCase):
    """Stand-in: zarn --out json FILE prints FILE.json, failing when there is none."""

    def test_report(self):
        expected = [["Tool", "Weight"], ["Claw hammer", "450 g"], ["Coping saw", "300 g"]]
        split = table_block([["Tool", "Weight"], ["Claw hammer", "450"], ["", "g"], ["Coping saw", "300 g"]])
        files = {
            "exact.pdf": (expected, {"content": [paragraph(text("before")), table_block(expected)]}),
            "split.pdf": (expected, {"content": [{"type": "section", "id": 0, "children": [split]}]}),
            "lost.pdf": (expected, None),
            "sub/list.pdf": ([], {"content": [table_block([["a.", "first item"], ["b.", "second item"]])]}),
            "sub/prose.pdf": ([], {"content": [paragraph(text("only prose"))]}),
            "other.pdf": (None, {"content": []}),
        }
        with tempfile.TemporaryDirectory() as folder:
            zarn = write_program(folder, "zarn", 'cat "$3.json" 2>/dev/null || exit 2\n')
            data = os.path.join(folder, "set")
            os.makedirs(os.path.join(data, "sub"))
            for name, (wanted, document) in files.items():
                path = os.path.join(data, name)
                open(path, "w").close()
                if wanted is not None:
                    with open(path[:-4] + ".cells.json", "w", encoding="utf-8") as stream:
                        json.dump(wanted, stream)
                if document is not None:
                    with open(path + ".json", "w", encoding="utf-8") as stream:
                        json.dump(document, stream)
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                cells.main([data, "--zarn", zarn, "--show", "2"])
            report = out.getvalue()
            self.assertNotIn("other.pdf", report)
            self.assertRegex(report, r"exact\.pdf +1 +6 +1\.000 +1\.000 +3/3= +2/2=  ok\n")
            self.assertRegex(report, r"split\.pdf +1 +6 +0\.833 +0\.714 +4/3 +2/2=  ok\n"
                                     r"    missing:    450 g\n    unexpected: 450 \| g\n")
            self.assertRegex(report, r"lost\.pdf +0 +6 +0\.000 +- +- +-  exit 2\n")
            self.assertRegex(report, r"lost\.pdf .*\n    missing:    Tool \| Weight\n\S")
            self.assertRegex(report, r"list\.pdf +1 .*  ok; no table expected, 1 found\n"
                                     r"    unexpected: a\. \| first item\n")
            self.assertRegex(report, r"prose\.pdf +0 .*  ok; no table expected\n")
            self.assertIn("3 table documents: mean cell recall 0.611, mean cell precision 0.857 (of 2 with table "
                          "cells); row count right in 1, column count right in 2\n", report)
            self.assertIn("2 documents without tables: no table found in 1\n", report)
            self.assertIn("1 PDFs without a .cells.json skipped\n", report)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Checks bench/peer_table.py without timing anything real: the ratios and
verdicts of each row from given figures, the table written and read back,
the inputs made when missing, and a whole run with stand-in programs."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
SCRIPT = os.path.join(HERE, "peer_table.py")
_spec = importlib.util.spec_from_file_location("peer_table", SCRIPT)
table = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(table)
from pdf_text_peers import Cell, Run, find_gnu_time  # noqa: E402


def cell(seconds, peak_mb=10.0, status="ok"):
    return Cell([Run(seconds, None if peak_mb is None else peak_mb * 1024, status)])


TIMED_OUT = cell(None, None, "timeout")


class JudgeTest(unittest.TestCase):
    def test_a_failed_check_wins_over_an_unknown_one(self):
        cases = [
            ((True, True), True),
            ((True, None), None),
            ((None, False), False),
            ((False, True), False),
            ((), True),
        ]
        for checks, expected in cases:
            with self.subTest(checks=checks):
                self.assertIs(table.judge(*checks), expected)
        self.assertIsNone(table.at_most(None, 1.0))
        self.assertIs(table.at_most(1.0, 1.0), True)
        self.assertIsNone(table.ratio(1.0, 0.0))


class PeerSetRowTest(unittest.TestCase):
    def test_totals_ratio_and_files_above_the_flag(self):
        cases = [
            # (label, (zarn s, mutool s) of each file or None for a timeout, goal,
            #  zarn column, ratio column, meets)
            ("fast everywhere", [(0.5, 1.0), (1.0, 2.0)], True, "1.50 s", "0.50x (0 files above 1.2x)", True),
            ("fast in total, one file slow", [(1.3, 1.0), (0.1, 2.0)], True, "1.40 s",
             "0.47x (1 file above 1.2x)", False),
            ("slow in total", [(0.9, 1.0), (0.9, 1.0)], True, "1.80 s", "0.90x (0 files above 1.2x)", False),
            ("just at the flag", [(1.2, 1.0), (0.1, 1.0)], True, "1.30 s", "0.65x (0 files above 1.2x)", True),
            ("informational", [(3.0, 1.0)], False, "3.00 s", "3.00x (1 file above 1.2x)", None),
            # Only files both finished count, in both totals.
            ("zarn timed out on one", [(0.5, 1.0), (None, 4.0)], True, "0.50 s (1 of 2 files)",
             "0.50x (0 files above 1.2x)", True),
            ("mutool timed out on one", [(0.5, 1.0), (9.0, None)], True, "0.50 s (1 of 2 files)",
             "0.50x (0 files above 1.2x)", True),
        ]
        for label, files, goal, zarn, shown, meets in cases:
            with self.subTest(label):
                pairs = [(cell(z) if z is not None else TIMED_OUT, cell(m) if m is not None else TIMED_OUT)
                         for z, m in files]
                row = table.peer_set_row("job", pairs, goal)
                self.assertEqual((row.zarn, row.ratio, row.meets), (zarn, shown, meets))

    def test_without_mutool_there_is_no_ratio(self):
        row = table.peer_set_row("job", [(cell(0.5), None), (cell(0.25), None)], True)
        self.assertEqual((row.zarn, row.peer, row.ratio, row.meets), ("0.75 s", "mutool not installed", "-", None))


class TimeMemoryRowTest(unittest.TestCase):
    def test_both_goals_are_held(self):
        cases = [
            # (zarn, peer, ratio column, meets) against goals of 1x time and 4x memory
            (cell(1.0, 40.0), cell(1.0, 10.0), "time 1.00x, memory 4.00x", True),
            (cell(1.1, 10.0), cell(1.0, 10.0), "time 1.10x, memory 1.00x", False),
            (cell(0.5, 41.0), cell(1.0, 10.0), "time 0.50x, memory 4.10x", False),
            (TIMED_OUT, cell(1.0, 10.0), "time -, memory -", None),
            (cell(0.5, 1.0), None, "-", None),
        ]
        for zarn, peer, shown, meets in cases:
            with self.subTest(shown=shown):
                row = table.time_memory_row("job", zarn, "catdoc", peer, 1.0, 4.0)
                self.assertEqual((row.ratio, row.meets), (shown, meets))
                self.assertEqual(row.goal, "<= 1.0x time, <= 4.0x memory")
        row = table.time_memory_row("job", cell(2.0, 150.0), "catdoc", cell(1.0, 7.25), 1.0, 4.0)
        self.assertEqual((row.zarn, row.peer), ("2.00 s, 150 MB", "catdoc 1.00 s, 7.2 MB"))


class StartupRowTest(unittest.TestCase):
    def test_only_the_doc_is_judged(self):
        def measured(doc, xls, pdftotext):
            return [("DOC", cell(doc), "catdoc", cell(0.020)), ("XLS", cell(xls), "xls2csv", cell(0.020)),
                    ("PDF", cell(0.040), "pdftotext", pdftotext)]

        cases = [
            (measured(0.024, 0.100, cell(0.080)), "DOC 1.20x, XLS 5.00x, PDF 0.50x", True),
            (measured(0.025, 0.010, cell(0.080)), "DOC 1.25x, XLS 0.50x, PDF 0.50x", False),
            (measured(0.020, 0.020, None), "DOC 1.00x, XLS 1.00x, PDF -", True),
        ]
        for rows, shown, meets in cases:
            with self.subTest(shown=shown):
                row = table.startup_row("start-up", rows)
                self.assertEqual((row.ratio, row.meets, row.goal), (shown, meets, "<= 1.2x catdoc (tiny DOC)"))
        row = table.startup_row("start-up", measured(0.0305, 0.02, None))
        self.assertEqual(row.zarn, "DOC 30.5 ms / XLS 20.0 ms / PDF 40.0 ms")
        self.assertEqual(row.peer, "catdoc 20.0 ms / xls2csv 20.0 ms / pdftotext not installed")


class PagesRowTest(unittest.TestCase):
    def test_growth_per_page_flatness_and_mutool(self):
        cases = [
            # (5,000 pages MB, 500 pages MB, mutool MB, growth, ratio column, meets)
            (50.0, 45.0, 30.0, "+1.14 KB", "memory 1.67x, 5,000/500 pages 1.11x", True),
            (100.0, 50.0, 60.0, "+11.38 KB", "memory 1.67x, 5,000/500 pages 2.00x", False),
            (70.0, 70.0, 30.0, "+0.00 KB", "memory 2.33x, 5,000/500 pages 1.00x", False),
            (40.0, 42.0, None, "-0.46 KB", "memory -, 5,000/500 pages 0.95x", None),
        ]
        for large, small, mutool, growth, shown, meets in cases:
            with self.subTest(shown=shown):
                row = table.pages_row("job", cell(9.0, large), cell(1.0, small),
                                      None if mutool is None else cell(1.0, mutool), (500, 5000))
                self.assertEqual(row.zarn, "%s (500 pages: %s; %s per page)" % (
                    table.mb_text(large), table.mb_text(small), growth))
                self.assertEqual((row.ratio, row.meets), (shown, meets))


class SheetsRowTest(unittest.TestCase):
    def test_memory_against_libreoffice_and_linear_time(self):
        cases = [
            # (1M s, 1M MB, 100k s, LibreOffice MB or None, ratio column, meets)
            (8.0, 300.0, 1.0, 400.0, "memory 0.75x, time 1M/100k 8.00x", True),
            (12.5, 300.0, 1.0, 400.0, "memory 0.75x, time 1M/100k 12.50x", True),
            (13.0, 300.0, 1.0, 400.0, "memory 0.75x, time 1M/100k 13.00x", False),
            (8.0, 500.0, 1.0, 400.0, "memory 1.25x, time 1M/100k 8.00x", False),
            (8.0, 500.0, 1.0, None, "memory -, time 1M/100k 8.00x", None),
            (20.0, 500.0, 1.0, None, "memory -, time 1M/100k 20.00x", False),
        ]
        for large_s, large_mb, small_s, soffice_mb, shown, meets in cases:
            with self.subTest(shown=shown):
                soffice = None if soffice_mb is None else cell(30.0, soffice_mb)
                row = table.sheets_row("job", cell(large_s, large_mb), cell(small_s, 50.0), soffice,
                                       (100_000, 1_000_000), "LibreOffice left out (--no-soffice)")
                self.assertEqual((row.ratio, row.meets), (shown, meets))
                if soffice is None:
                    self.assertEqual(row.peer, "LibreOffice left out (--no-soffice)")
        self.assertEqual(row.goal, "<= 1x LibreOffice's memory, linear time (<= 12.5x)")


class MarkdownRowTest(unittest.TestCase):
    def test_peak_over_the_input(self):
        for peak, shown, meets in ((200.0, "memory 2.00x the input", True), (678.0, "memory 6.78x the input", False)):
            with self.subTest(peak=peak):
                row = table.markdown_row("job", cell(3.0, peak), 100 << 20)
                self.assertEqual((row.peer, row.ratio, row.meets), ("input 100 MB", shown, meets))


class TableTextTest(unittest.TestCase):
    ROWS = [table.Row("a | b", "1.00 s", "catdoc 2.00 s", "time 0.50x", "<= 1.0x", True),
            table.Row("second", "skipped", "-", "-", "goal", None)]

    def test_rendered_table_reads_back(self):
        text = table.render_table(self.ROWS)
        lines = text.splitlines()
        self.assertEqual(len({len(line) for line in lines}), 1, "the columns do not line up")
        self.assertIn("a \\| b", text)
        parsed = table.parse_table("a heading\n\n" + text + "\n\nnotes | with a bar\n")
        self.assertEqual(list(parsed), ["a | b", "second"])
        self.assertEqual(parsed["a | b"], {"job": "a | b", "zarn": "1.00 s", "peer": "catdoc 2.00 s",
                                           "ratio now": "time 0.50x", "goal": "<= 1.0x", "meets": "yes"})
        self.assertEqual(parsed["second"]["meets"], "-")

    def test_an_earlier_run_stands_beside(self):
        before = {"a | b": {"zarn": "3.00 s", "ratio now": "time 1.50x"}}
        parsed = table.parse_table(table.render_table(self.ROWS, before))
        self.assertEqual(list(parsed["a | b"]), ["job", "zarn", "zarn before", "peer", "ratio now", "ratio before",
                                                 "goal", "meets"])
        self.assertEqual((parsed["a | b"]["zarn before"], parsed["a | b"]["ratio before"]), ("3.00 s", "time 1.50x"))
        self.assertEqual((parsed["second"]["zarn before"], parsed["second"]["ratio before"]), ("-", "-"))

    def test_row_keys(self):
        self.assertEqual(table.parse_rows("sheets, doc,peerset"), ["peerset", "doc", "sheets"])
        with self.assertRaises(Exception) as raised:
            table.parse_rows("doc,pdf")
        self.assertIn("unknown row pdf", str(raised.exception))


class InputsTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.saved = dict(table.GENERATED)

    def tearDown(self):
        table.GENERATED.clear()
        table.GENERATED.update(self.saved)
        self.work.cleanup()

    def maker(self, code, name="maker.py"):
        """A generator script: `code` runs with `out` the path it is given."""
        path = os.path.join(self.work.name, name)
        with open(path, "w") as script:
            script.write("import sys\nout = sys.argv[1]\n" + code)
        return table.Script(path, sys.executable, [])

    def test_made_once_then_taken_as_it_is(self):
        log = os.path.join(self.work.name, "log")
        table.GENERATED["made.bin"] = self.maker("open(%r, 'a').write('run\\n')\nopen(out, 'w').write('x')\n" % log)
        inputs = table.Inputs(os.path.join(self.work.name, "inputs"), soffice_installed=False)
        first, second = inputs.get("made.bin"), inputs.get("made.bin")
        self.assertEqual(first, os.path.join(self.work.name, "inputs", "made.bin"))
        self.assertEqual(first, second)
        with open(log) as runs:
            self.assertEqual(runs.read(), "run\n")

    def test_a_failed_generator_leaves_nothing_and_says_why(self):
        table.GENERATED["broken.bin"] = self.maker(
            "open(out, 'w').write('half')\nsys.stderr.write('warming\\nno module named xlwt\\n')\nsys.exit(3)\n")
        directory = os.path.join(self.work.name, "inputs")
        inputs = table.Inputs(directory, soffice_installed=False)
        self.assertIsNone(inputs.get("broken.bin"))
        self.assertEqual(os.listdir(directory), [])
        self.assertEqual(inputs.why_not("broken.bin"), "broken.bin: exit 3: no module named xlwt")

    def test_a_conversion_needs_libreoffice_and_its_source(self):
        table.GENERATED["source.docx"] = self.maker("sys.exit(1)\n")
        table.GENERATED["target.doc"] = table.Conversion("source.docx", "doc:MS Word 97")
        without = table.Inputs(os.path.join(self.work.name, "a"), soffice_installed=False)
        self.assertIsNone(without.get("target.doc"))
        self.assertIn("not installed", without.why_not("target.doc"))
        with_soffice = table.Inputs(os.path.join(self.work.name, "b"), soffice_installed=True)
        self.assertIsNone(with_soffice.get("target.doc"))
        self.assertEqual(with_soffice.why_not("target.doc"), "target.doc: its source source.docx: exit 1")

    def test_a_conversion_with_a_stand_in_uses_it_only_without_libreoffice(self):
        table.GENERATED["source.docx"] = self.maker("sys.exit(1)\n")
        stand_in = self.maker("open(out, 'w').write('stand-in')\n", "stand_in.py")
        table.GENERATED["target.doc"] = table.Conversion("source.docx", "doc:MS Word 97", stand_in)
        without = table.Inputs(os.path.join(self.work.name, "a"), soffice_installed=False)
        made = without.get("target.doc")
        with open(made) as f:
            self.assertEqual(f.read(), "stand-in")
        self.assertEqual(without.notes, ["target.doc: made by stand_in.py, as LibreOffice (soffice) is not installed"])
        with_soffice = table.Inputs(os.path.join(self.work.name, "b"), soffice_installed=True)
        self.assertIsNone(with_soffice.get("target.doc"))
        self.assertEqual(with_soffice.why_not("target.doc"), "target.doc: its source source.docx: exit 1")
        table.GENERATED["broken.doc"] = table.Conversion("source.docx", "doc:MS Word 97",
                                                         self.maker("sys.exit(2)\n", "broken.py"))
        self.assertIsNone(without.get("broken.doc"))
        self.assertEqual(without.why_not("broken.doc"), "broken.doc: exit 2")

    def test_markdown_stand_in_is_the_size_asked_and_the_same_each_time(self):
        first, second = (os.path.join(self.work.name, name) for name in ("1.md", "2.md"))
        table.write_markdown(first, 1)
        table.write_markdown(second, 1)
        size = os.path.getsize(first)
        self.assertGreaterEqual(size, 1 << 20)
        self.assertLess(size, (1 << 20) + 4096)
        with open(first) as a, open(second) as b:
            text = a.read()
            self.assertEqual(text, b.read())
        for mark in ("\n## Section 1: ", "**", "](docs/", "\n  - ", "\n> ", "\n```\n", "\n|---|---|\n"):
            self.assertIn(mark, text)


# Stand-ins: zarn sleeps when the file says "slow"; each peer sleeps a
# fixed time.
FAKE_ZARN = """#!%(python)s
import sys, time
if open(sys.argv[-1], errors="replace").read(4) == "slow":
    time.sleep(1.5)
"""
FAKE_PEER = """#!%(python)s
import time
time.sleep(0.5)
"""


class WholeRunTest(unittest.TestCase):
    def test_rows_notes_and_an_earlier_table(self):
        with tempfile.TemporaryDirectory() as work:
            bin_dir = os.path.join(work, "bin")
            os.makedirs(bin_dir)
            for name, text in (("zarn", FAKE_ZARN), ("mutool", FAKE_PEER), ("catdoc", FAKE_PEER),
                               ("xls2csv", FAKE_PEER)):
                path = os.path.join(bin_dir, name)
                with open(path, "w") as f:
                    f.write(text % {"python": sys.executable})
                os.chmod(path, 0o755)
            if find_gnu_time():
                os.symlink(find_gnu_time(), os.path.join(bin_dir, "time"))
            inputs = os.path.join(work, "inputs")
            peer_set = os.path.join(work, "peerset")
            for path, content in ((os.path.join(peer_set, "fast.pdf"), "fast"),
                                  (os.path.join(peer_set, "slow.pdf"), "slow"),
                                  (os.path.join(inputs, "cells600k.xls"), "fast"),
                                  # Made earlier (by make_large_doc.py without LibreOffice), so taken as it is.
                                  (os.path.join(inputs, "large50k.doc"), "fast")):
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(content)
            before = os.path.join(work, "before.md")
            with open(before, "w") as f:
                f.write(table.render_table([table.Row("XLS -> text, 600k cells", "9.99 s, 1.0 MB", "", "old",
                                                      "", None)]))
            out = subprocess.run(
                [sys.executable, SCRIPT, os.path.join(bin_dir, "zarn"), "--inputs", inputs, "--peer-set", peer_set,
                 "--only", "peerset,doc,xls,startup", "--repeat", "1", "--startup-repeat", "1", "--before", before],
                capture_output=True, text=True, env={"PATH": bin_dir}, timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        rows = table.parse_table(out.stdout)
        self.assertEqual(list(rows), [
            "PDF -> text, 2 varied real PDFs, one process per file, default options",
            "the same with `--no-images --no-tables`",
            "DOC -> text, 50k paragraphs",
            "XLS -> text, 600k cells",
            "start-up, tiny DOC / XLS / 1-page PDF",
        ])
        peer_set_row, lean, doc, xls, startup = rows.values()
        # slow.pdf takes zarn 1.5 s against mutool's 0.5 s.
        self.assertIn("(1 file above 1.2x)", peer_set_row["ratio now"])
        self.assertEqual((peer_set_row["meets"], lean["meets"]), ("no", "-"))
        self.assertEqual(doc["meets"], "yes")
        self.assertEqual((xls["meets"], xls["zarn before"], xls["ratio before"]), ("yes", "9.99 s, 1.0 MB", "old"))
        self.assertIn("pdftotext not installed", startup["peer"])
        self.assertEqual(startup["meets"], "yes")
        self.assertIn("- peer set: " + peer_set, out.stdout)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Checks bench/pdf_text_quality.py: the count of lines printed twice, the
text scores with their 4-word agreement, heading pairing with section
numbers, page furniture, reading headings, outlines and tables, and a whole
run with stand-in programs for pdftotext, zarn and mutool."""
import contextlib
import importlib.util
import io
import json
import os
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("pdf_text_quality", os.path.join(HERE, "pdf_text_quality.py"))
quality = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(quality)


class LinesPrintedTwice(unittest.TestCase):
    def test_cases(self):
        line = "one two three four"
        cases = [
            ("printed twice, once in pdftotext", [line, line], line, 1),
            ("printed twice, twice in pdftotext", [line, line], line + " x " + line, 0),
            ("three copies, none in pdftotext", [line] * 3, "other words", 2),
            ("pdftotext has it across a line end", [line, line], "one two\nthree four five one two three\nfour",
             0),
            ("lines under four words are left out", ["one two three"] * 2, "", 0),
            ("punctuation and marks do not part copies", ["## One, two three four.", "One two three four"],
             "One two three four", 1),
            ("a word broken at the line end is left out",
             ["alpha beta gamma delta epsi-", "lon zeta", "alpha beta gamma delta epsi-", "lon zeta"],
             "alpha beta gamma delta epsilon zeta alpha beta gamma delta epsilon zeta", 0),
            ("so is the half that ends the word", ["x y-", "lon a b c d", "a b c d"], "a b c d", 1),
            ("a broken word behind emphasis marks", ["x y** ac-**", "cess a b c d", "a b c d"], "a b c d", 1),
            ("emphasis marks inside words do not hide a copy", ["see** git-rebase**(1) for details"] * 2,
             "see git-rebase(1) for details see git-rebase(1) for details", 0),
            ("a line printed once is never counted", [line], "", 0),
        ]
        for name, lines, peer, expected in cases:
            with self.subTest(name):
                count, examples = quality.lines_printed_twice("\n".join(lines), quality.words(peer))
                self.assertEqual(count, expected)
                self.assertEqual(bool(examples), expected > 0)

    def test_examples_most_copies_first(self):
        text = "\n".join(["a b c d"] * 2 + ["e f g h"] * 4)
        _, examples = quality.lines_printed_twice(text, quality.words("a b c d"))
        self.assertEqual(examples, [(4, 0, "e f g h"), (2, 1, "a b c d")])


class TextScores(unittest.TestCase):
    def test_cases(self):
        peer = "a b c d e f g h"
        cases = [
            ("same text", peer, (1.0, 1.0, 1.0)),
            ("halves swapped", "e f g h a b c d", (1.0, 1.0, 2 / 5)),
            ("text printed twice", peer + "\n" + peer, (1.0, 0.5, 1.0)),
            ("half missing", "a b c d", (0.5, 1.0, 1 / 5)),
            ("a word made up", "a b c d x e f g h", (1.0, 8 / 9, 2 / 5)),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                peer_words = quality.words(peer)
                scores = quality.text_scores(peer_words, quality.ngrams(peer_words), text)
                for value, wanted in zip(scores, expected):
                    self.assertAlmostEqual(value, wanted)

    def test_too_few_words_for_a_run_agree(self):
        self.assertEqual(quality.text_scores(["a", "b"], [], "b a")[2], 1.0)


class PairHeadings(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("equal", ["Introduction"], ["Introduction"], 1),
            ("case and punctuation", ["Related Work"], ["RELATED WORK."], 1),
            ("section number on the heading", ["Results"], ["2.3 Results"], 1),
            ("section number on the title", ["1 Introduction"], ["Introduction"], 1),
            ("appendix number", ["Proofs"], ["A.1 Proofs"], 1),
            ("roman number", ["Evaluation"], ["IV. Evaluation"], 1),
            ("heading starts with the title", ["Installing R"], ["3 Installing R under Unix-alikes"], 1),
            ("title starts with the heading", ["The R environment and packages"], ["The R environment"], 1),
            ("a number alone is kept", ["2"], ["2"], 1),
            ("a number alone is no prefix", ["2 Methods"], ["2"], 0),
            ("different words", ["Methods"], ["Results"], 0),
            ("one heading pairs once", ["Examples", "Examples"], ["Examples"], 1),
            ("one title pairs once", ["Examples"], ["Examples", "Examples"], 1),
            ("equal ones first", ["Data", "Data import"], ["Data import", "Data"], 2),
            ("nothing", [], ["Heading"], 0),
            ("no words pair with nothing", ["—"], [""], 0),
        ]
        for name, titles, headings, expected in cases:
            with self.subTest(name):
                self.assertEqual(quality.pair_headings(titles, headings), expected)


class Furniture(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("a number", [(0, "12")], ["12"]),
            ("page numbers", [(0, "Page 3"), (1, "Page 4 of 10")], ["Page 3", "Page 4 of 10"]),
            ("a running head on three pages, numbers masked",
             [(0, "Chapter 3 Results"), (1, "Chapter 3 Results"), (2, "Chapter 4 Results"), (2, "Results")],
             ["Chapter 3 Results", "Chapter 3 Results", "Chapter 4 Results"]),
            ("on two pages only", [(0, "Summary"), (1, "Summary")], []),
            ("three times on one page", [(0, "Note"), (0, "Note"), (0, "Note")], []),
            ("a numbered heading", [(0, "3 Results")], []),
        ]
        for name, headings, expected in cases:
            with self.subTest(name):
                self.assertEqual(quality.furniture(headings), expected)

    def test_outline_titles_are_no_furniture(self):
        headings = [(0, "Chapter 1"), (4, "Chapter 2"), (9, "Chapter 3"), (2, "5.9 area.cpp 189"),
                    (3, "5.9 area.cpp 190"), (5, "5.9 area.cpp 191"), (7, "12")]
        titles = ["Chapter 1", "Chapter 2", "Chapter 3"]
        self.assertEqual(quality.furniture(headings, titles),
                         ["5.9 area.cpp 189", "5.9 area.cpp 190", "5.9 area.cpp 191", "12"])


class Reading(unittest.TestCase):
    def test_markdown_headings(self):
        markdown = "\n".join([
            "# Title",
            "<!-- zarn:page=0 node=node:3 -->",
            "## 1 Intro\\_duction",
            "text",
            "<!-- zarn:page=2 node=node:9 -->",
            "### See [the manual](http://x) \\[3]",
            "#pragma once",
            "####### seven marks",
            "```",
            "# a comment in code",
            "```",
            "#",
        ])
        self.assertEqual(quality.markdown_headings(markdown), [
            (None, "Title"), (0, "1 Intro_duction"), (2, "See the manual [3]"), (2, "")])

    def test_mutool_outline(self):
        listing = "\n".join([
            '+\t"1 Intro"\t#page=1&zoom=nan,70,100',
            '|\t\t"Say \\"hi\\"\\tthere"\t#page=2',
            '|\t"Web site"\thttps://example.org/',
            '-\t"Caf\\u00e9"\t#page=3',
            'not an entry',
        ])
        self.assertEqual(quality.mutool_outline_titles(listing), ["1 Intro", 'Say "hi"\tthere', "Café"])

    def test_table_counts(self):
        def table(rows, columns):
            cells = [{"id": 0, "content": [], "col_span": 1, "row_span": 1}] * columns
            return {"type": "table", "id": 0,
                    "table": {"rows": [{"id": 0, "cells": list(cells), "is_header": False}] * rows,
                              "num_columns": columns}}
        nested = table(2, 2)
        nested["table"]["rows"][0] = {"id": 0, "cells": [{"id": 0, "content": [table(1, 1)]}]}
        document = {"content": [
            {"type": "paragraph", "id": 1, "content": []},
            table(3, 1),
            nested,
            {"type": "section", "id": 2, "children": [table(1, 4)]},
            {"type": "list", "id": 3, "items": [{"id": 4, "content": [table(2, 3)]}]},
        ]}
        self.assertEqual(quality.table_counts(json.dumps(document)), (5, 2, 2))
        self.assertIsNone(quality.table_counts("{not json"))


def minimal_pdf_with_outline():
    """One page, an orphan page outside the page tree, and an outline of three
    entries: to the page, to the orphan, and through a named destination."""
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R"
        b" /Names << /Dests << /Names [(sec) [3 0 R /Fit]] >> >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        b"<< /Type /Outlines /First 6 0 R /Last 8 0 R /Count 3 >>",
        b"<< /Title (Intro) /Parent 5 0 R /Next 7 0 R /Dest [3 0 R /Fit] >>",
        b"<< /Title (Gone) /Parent 5 0 R /Prev 6 0 R /Next 8 0 R /Dest [4 0 R /Fit] >>",
        b"<< /Title (Named) /Parent 5 0 R /Prev 7 0 R /A << /S /GoTo /D (sec) >> >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def has_pikepdf(python):
    if not os.path.exists(python):
        return False
    return subprocess.run([python, "-c", "import pikepdf"], capture_output=True).returncode == 0


class OutlineWithPikepdf(unittest.TestCase):
    @unittest.skipUnless(has_pikepdf("/usr/bin/python3"), "pikepdf does not load under /usr/bin/python3")
    def test_titles_on_pages_of_the_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "outline.pdf")
            with open(path, "wb") as stream:
                stream.write(minimal_pdf_with_outline())
            self.assertEqual(quality.outline_titles(path, "/usr/bin/python3", 60), (["Intro", "Named"], "p"))


def write_program(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as stream:
        stream.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


# zarn's stand-in: FILE.zarn for plain text, FILE.nt with --no-tables,
# FILE.md and FILE.json for the other outputs; exits 1 when the file is missing.
ZARN = """case "$1" in
  --no-tables) cat "$2.nt" ;;
  --out) cat "$3.$2" ;;
  *) cat "$1.zarn" ;;
esac
"""
MUTOOL = """case "$1" in
  draw) cat "$7.mutool" ;;
  show) cat "$2.outline" ;;
esac
"""


class WholeRun(unittest.TestCase):
    """Stand-ins: pdftotext prints FILE.peer (failing when there is none),
    zarn and mutool print the FILE.* texts named above."""

    def test_report_and_csv(self):
        peer = "Title line\nIntro words one two three four\nResults come here five six seven eight\n"
        good_zarn = ("## Title line\n### Intro\nwords one two three four\nResults come here five six\n"
                     "words one two three four\n")
        good_markdown = "\n".join([
            "<!-- zarn:page=0 node=node:1 -->", "# Title line",
            "<!-- zarn:page=0 node=node:2 -->", "## 1 Intro",
            "<!-- zarn:page=1 node=node:3 -->", "## 7",
            "<!-- zarn:page=1 node=node:4 -->", "## Results come here"])
        table = {"type": "table", "id": 5,
                 "table": {"num_columns": 1, "rows": [{"id": 6, "cells": [{"id": 7, "content": []}]}]}}
        files = {
            "good.pdf": {"peer": peer, "zarn": good_zarn, "nt": peer, "mutool": peer, "markdown": good_markdown,
                         "json": json.dumps({"content": [table]}),
                         "outline": '|\t"Intro"\t#page=1\n|\t"Results"\t#page=2\n|\t"Appendix"\t#page=3\n'},
            "sub/broken.pdf": {"peer": peer, "nt": peer + "Intro words one two three four\n", "mutool": peer,
                               "markdown": "", "json": "{}", "outline": ""},
            "unread.pdf": {"zarn": "anything"},
        }
        with tempfile.TemporaryDirectory() as folder:
            bin_dir = os.path.join(folder, "bin")
            os.mkdir(bin_dir)
            write_program(bin_dir, "pdftotext", 'cat "$3.peer" 2>/dev/null || exit 1\n')
            write_program(bin_dir, "mutool", MUTOOL)
            zarn = write_program(bin_dir, "zarn", ZARN)
            data = os.path.join(folder, "set")
            os.makedirs(os.path.join(data, "sub"))
            for name, texts in files.items():
                path = os.path.join(data, name)
                open(path, "w").close()
                for kind, text in texts.items():
                    with open(path + "." + kind, "w", encoding="utf-8") as stream:
                        stream.write(text)
            table_path = os.path.join(folder, "out.csv")
            out = io.StringIO()
            old_path = os.environ["PATH"]
            os.environ["PATH"] = bin_dir + os.pathsep + old_path
            try:
                with contextlib.redirect_stdout(out):
                    quality.main([data, "--zarn", zarn, "--csv", table_path, "--show", "2", "--jobs", "2",
                                  "--outline-python", os.path.join(folder, "no-python")])
            finally:
                os.environ["PATH"] = old_path
            text = out.getvalue()
            # pdftotext has 15 words and 12 runs of four; zarn has 18 words
            # ("words one two three four" twice, "seven eight" missing) and 10
            # of the runs; nt and mutool match.
            self.assertRegex(text, r"good\.pdf +15 +0\.867 +0\.722 +0\.833 +1\.000 +1\.000 +1\.000 +1\.000"
                                   r" +1\.000 +1\.000 +1 +0  ok\n")
            self.assertRegex(text, r"broken\.pdf +15 +0\.000 +0\.000 +0\.000 +1\.000 +0\.714 .* +0 +1"
                                   r"  ok; zarn exit 1\n")
            self.assertRegex(text, r"unread\.pdf +- +- .* peer failed\n")
            self.assertRegex(text, r"good\.pdf +3 +m +4 +0\.667 +0\.500 +1 +1 +1 +1 +\d+ +\d+\n")
            self.assertIn("    2× 1×  words one two three four\n", text)
            self.assertIn("  3 files, 2 measured, 1 peer failed\n", text)
            self.assertIn("  zarn   precision >= 0.95: 0 files, recall >= 0.95: 0 files; mean recall 0.433, "
                          "mean precision 0.361, mean 4-word agreement 0.417\n", text)
            self.assertIn("  nt     precision >= 0.95: 1 files, recall >= 0.95: 2 files", text)
            self.assertIn("  lines printed twice: 1 in 1 files; with --no-tables 1 in 1 files\n", text)
            self.assertIn("  headings over 1 files with an outline of 3+ titles: 3 titles, 4 headings, 2 paired; "
                          "recall micro 0.667 macro 0.667, precision micro 0.500 macro 0.500\n", text)
            self.assertIn("  furniture headings: 1 in 1 files (of 4 headings in all)\n", text)
            self.assertIn("  tables: 1 in 1 files; 1 with one column, 1 with one row\n", text)
            self.assertRegex(text, r"  time over 1 files: .* ratio \d+\.\d\d\n")
            with open(table_path, encoding="utf-8") as stream:
                rows = stream.read().splitlines()
            self.assertEqual(len(rows), 4)
            good = next(row for row in rows if "good.pdf" in row)
            self.assertIn(",ok,15,0.8667,0.7222,0.8333,1.0000,", good)
            self.assertIn(",1,0,3,m,4,2,0.6667,0.5000,1,1,1,1,", good)


if __name__ == "__main__":
    unittest.main()

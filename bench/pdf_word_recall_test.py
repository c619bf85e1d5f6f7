#!/usr/bin/env python3
"""Checks bench/pdf_word_recall.py: how texts are cut into words, which files
are judged by characters, the recall figures, and a whole run with stand-in
programs for pdftotext and zarn."""
import contextlib
import importlib.util
import io
import os
import stat
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("pdf_word_recall", os.path.join(HERE, "pdf_word_recall.py"))
recall = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(recall)


class Words(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("punctuation around a word", "word, (word) «word» word.", ["word"] * 4),
            ("marks of headings and emphasis", "## **Title** *it* | cell |", ["Title", "it", "cell"]),
            ("a mark alone is no word", "a — b * # |", ["a", "b"]),
            ("ligature opened", "\ufb01ne \ufb02ow", ["fine", "flow"]),
            ("soft hyphen and zero width space dropped", "hy\u00adphen zero\u200bwidth", ["hyphen", "zerowidth"]),
            ("direction marks dropped", "\u202bשלום\u202c \u200fעולם", ["שלום", "עולם"]),
            ("curly quotes and dashes unified", "it\u2019s 1\u20132", ["it's", "1-2"]),
            ("hyphen at a line end joins", "infor-\nmation keeps", ["information", "keeps"]),
            ("a lone dash at a line end does not", "pages 3 -\n4", ["pages", "3", "4"]),
            ("inner punctuation kept", "e.g. x-ray", ["e.g", "x-ray"]),
            ("full-width forms", "\uff21\uff11", ["A1"]),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(recall.words(text), expected)

    def test_characters_skip_space_and_marks(self):
        self.assertEqual(recall.characters("## 日本 語\n*a*"), ["日", "本", "語", "a"])


class JudgedByCharacters(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("Japanese", "日本の首都は東京であり", True),
            ("Chinese with Latin words", "北京是中国的首都 PDF", True),
            ("Thai", "ภาษาไทย", True),
            ("Korean has spaces", "대한민국의 수도는 서울이며", False),
            ("Russian", "Москва столица", False),
            ("mostly Latin with a few Han", "A long English sentence 日本", False),
            ("digits and punctuation only", "1, 2. 3", False),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(recall.judged_by_characters(recall.characters(text)), expected)


class Recall(unittest.TestCase):
    def test_multiset(self):
        cases = [
            ("all kept, other order", ["a", "b"], ["b", "a", "c"], 1.0),
            ("each occurrence counts once", ["a", "a", "b", "c"], ["a", "b", "b"], 0.5),
            ("nothing kept", ["a"], [], 0.0),
            ("nothing expected", [], ["a"], 1.0),
        ]
        for name, expected, actual, value in cases:
            with self.subTest(name):
                self.assertAlmostEqual(recall.recall(expected, actual), value)

    def test_missing_most_frequent_first(self):
        self.assertEqual(recall.missing(["a", "b", "b", "b", "c", "c"], ["a", "b", "c"], 2), [("b", 2), ("c", 1)])


def write_program(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as stream:
        stream.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


class WholeRun(unittest.TestCase):
    """Stand-ins: pdftotext prints the text stored in FILE.peer (failing when
    there is none), zarn prints FILE.zarn."""

    def test_report_and_csv(self):
        with tempfile.TemporaryDirectory() as folder:
            bin_dir = os.path.join(folder, "bin")
            os.mkdir(bin_dir)
            write_program(bin_dir, "pdftotext", 'cat "$3.peer" 2>/dev/null || exit 1\n')
            zarn = write_program(bin_dir, "zarn", 'cat "$1.zarn"\n')
            data = os.path.join(folder, "set")
            os.makedirs(os.path.join(data, "sub"))
            os.makedirs(os.path.join(data, ".work"))
            files = {
                "good.pdf": ("one two three four", "one two three four"),
                "sub/half.pdf": ("one two three four", "one two"),
                "cjk.pdf": ("日本の首都は東京", "日本の首都は東"),
                "unread.pdf": (None, "anything"),
                ".work/hidden.pdf": ("a", ""),
            }
            for name, (peer, ours) in files.items():
                path = os.path.join(data, name)
                open(path, "w").close()
                if peer is not None:
                    with open(path + ".peer", "w", encoding="utf-8") as stream:
                        stream.write(peer)
                with open(path + ".zarn", "w", encoding="utf-8") as stream:
                    stream.write(ours)
            table = os.path.join(folder, "out.csv")
            out = io.StringIO()
            old_path = os.environ["PATH"]
            os.environ["PATH"] = bin_dir + os.pathsep + old_path
            try:
                with contextlib.redirect_stdout(out):
                    recall.main([data, "--zarn", zarn, "--csv", table, "--missing", "3", "--jobs", "2"])
            finally:
                os.environ["PATH"] = old_path
            text = out.getvalue()
            self.assertNotIn("hidden.pdf", text)
            self.assertRegex(text, r"cjk\.pdf +1 +8 +0\.000 +0\.875  c  ok  below")
            self.assertRegex(text, r"unread\.pdf .* peer failed")
            self.assertIn("missing: three×1 four×1", text)
            self.assertIn("missing: 京×1", text)
            self.assertIn("4 files, 3 measured, 1 peer failed; mean recall 0.792; 2 below 0.95", text)
            below = text[text.index("worst first"):]
            self.assertLess(below.index("half.pdf"), below.index("cjk.pdf"))
            with open(table, encoding="utf-8") as stream:
                rows = stream.read().splitlines()
            self.assertEqual(len(rows), 5)
            self.assertTrue(any(row.endswith("half.pdf,ok,4,2,0.5000,15,0.4000,w,0.5000") for row in rows), rows)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Checks bench/doc_word_recall.py: how texts are cut into words, the recall
figures, and whole runs with stand-in programs for zarn, antiword and
catdoc (a peer missing, failing or slow, a zarn that crashes)."""
import contextlib
import importlib.util
import io
import os
import stat
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("doc_word_recall", os.path.join(HERE, "doc_word_recall.py"))
recall = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(recall)


class Words(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("punctuation and marks split", "word, (word) «word» |word| word.", ["word"] * 5),
            ("case folded", "Word WORD Straße", ["word", "word", "strasse"]),
            ("composed and decomposed accents alike", "\u00e9cole e\u0301cole", ["école", "école"]),
            ("combining marks stay in the word", "हिन्दी भाषा", ["हिन्दी", "भाषा"]),
            ("underscore, hyphen and apostrophe split", "a_b x-ray it\u2019s", ["a", "b", "x", "ray", "it", "s"]),
            ("digits are words", "3.14 and 2024", ["3", "14", "and", "2024"]),
            ("a run of Han is one word", "日本語の文 Greek Ελληνικά", ["日本語の文", "greek", "ελληνικά"]),
            ("ligatures and full-width forms opened", "\ufb01ne \uff21\uff11", ["fine", "a1"]),
            ("soft hyphen and non-breaking hyphen split", "hy\u00adphen non\u2011breaking", ["hy", "phen", "non", "breaking"]),
            ("control characters split", "cell\x07next\x0bline", ["cell", "next", "line"]),
            ("nothing but marks", " — * | ", []),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(recall.words(text), expected)


class PeerAdditions(unittest.TestCase):
    def test_catdoc_field_instructions_dropped(self):
        cases = [
            ("hyperlink with its target", 'the   HYPERLINK "http://x.org/l.txt" LaTeX License', "the LaTeX License"),
            ("hyperlink to a frame", 'at   HYPERLINK "http://z.org/" \\n _top http://z.org  and', "at http://z.org and"),
            ("hyperlink to a bookmark", '  HYPERLINK  \\l "features" 1 Features', "1 Features"),
            ("date with a quoted picture", '  DATE \\@"MMMM\\ d\', \'yyyy"  December 13, 2026', "December 13, 2026"),
            ("page fields with a format switch", 'of   NUMPAGES \\* ARABIC  1  page  PAGE \\* ARABIC  2', "of 1 page 2"),
            ("a variable's name", '<Company>\t  DOCVARIABLE Company   Acme', "<Company> Acme"),
            ("at a line start", 'PAGEREF _Toc1 \\h 7', "7"),
            ("a capital word in running text is kept", "The PAGE is HYPERLINK text", "The PAGE is HYPERLINK text"),
            ("a longer word is kept", "x  PAGES  HYPERLINKS", "x PAGES HYPERLINKS"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(" ".join(recall.CATDOC_FIELDS.sub(" ", text).split()), expected)

    def test_antiword_markers_dropped(self):
        self.assertEqual(recall.ANTIWORD_MARKERS.sub(" ", "word[1] [pic] [12]x [a] [1.2]"), "word     x [a] [1.2]")


class Recall(unittest.TestCase):
    def test_multiset(self):
        cases = [
            ("all kept, other order", ["a", "b"], ["b", "a", "c"], 1.0, {}),
            ("each occurrence counts once", ["a", "a", "b", "c"], ["a", "b", "b"], 0.5, {"a": 1, "c": 1}),
            ("nothing kept", ["a"], [], 0.0, {"a": 1}),
            ("nothing expected", [], ["a"], 1.0, {}),
        ]
        for name, peer, ours, share, missing in cases:
            with self.subTest(name):
                got_share, got_missing = recall.recall(peer, ours)
                self.assertAlmostEqual(got_share, share)
                self.assertEqual(dict(got_missing), missing)


def write_program(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as stream:
        stream.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


class WholeRun(unittest.TestCase):
    """Stand-ins on a PATH of their own, each printing the text stored beside
    FILE, its last argument (FILE.antiword, FILE.catdoc, FILE.zarn), and
    failing when there is none. antiword refuses its mapping when
    FILE.nomap exists, zarn crashes when FILE.crash exists and catdoc hangs
    when FILE.hang exists."""

    def run_recall(self, folder, programs, files, *options):
        bin_dir = os.path.join(folder, "bin")
        os.mkdir(bin_dir)
        last = 'for f; do :; done\n'
        bodies = {
            "antiword": last + 'case "$*" in *-m*) [ -e "$f.nomap" ] && exit 1;; esac\n'
                        'exec /bin/cat "$f.antiword"\n',
            "catdoc": last + '[ -e "$f.hang" ] && exec /bin/sleep 10\n'
                      '[ -e "$f.catdoc" ] || { echo "catdoc: cannot read" >&2; exit 1; }\n'
                      'exec /bin/cat "$f.catdoc"\n',
        }
        for name in programs:
            write_program(bin_dir, name, bodies[name])
        zarn = write_program(bin_dir, "zarn", '[ -e "$1.crash" ] && kill -SEGV $$\nexec /bin/cat "$1.zarn"\n')
        data = os.path.join(folder, "set")
        for name, texts in files.items():
            path = os.path.join(data, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
            for suffix, text in texts.items():
                with open(path + "." + suffix, "w", encoding="utf-8") as stream:
                    stream.write(text)
        out = io.StringIO()
        old_path = os.environ["PATH"]
        os.environ["PATH"] = bin_dir
        try:
            with contextlib.redirect_stdout(out):
                status = recall.main([zarn, data, *options])
        finally:
            os.environ["PATH"] = old_path
        return status, out.getvalue()

    def test_both_peers(self):
        files = {
            "good.doc": {"antiword": "One two[1] [pic]\n|Three |four|\n[1]note",
                         "catdoc": '  HYPERLINK "http://a.b" One two\nThree\tfour\nnote',
                         "zarn": "one two\n\nThree four\n\nnote"},
            "sub/half.DOC": {"antiword": "alpha beta gamma delta", "catdoc": "alpha beta gamma delta",
                             "zarn": "alpha beta"},
            "nomap.doc": {"antiword": "Ελληνικά", "catdoc": "Ελληνικά", "zarn": "ελληνικά", "nomap": ""},
            "crash.doc": {"antiword": "word", "catdoc": "word", "zarn": "word", "crash": ""},
            "unread.doc": {"antiword": "a b", "zarn": "a b"},
            "notes.txt": {"antiword": "x", "catdoc": "x", "zarn": ""},
        }
        with tempfile.TemporaryDirectory() as folder:
            status, text = self.run_recall(folder, ("antiword", "catdoc"), files, "--missing", "3")
        self.assertEqual(status, 0)
        self.assertNotIn("notes.txt", text)
        self.assertNotIn("not installed", text)
        # antiword's note and picture markers are no words of the document.
        self.assertRegex(text, r"\ngood\.doc +\d+ +5 +1\.0000 +5 +1\.0000\n")
        self.assertRegex(text, r"\nsub/half\.DOC +\d+ +4 +0\.5000 +4 +0\.5000  below 0\.98\n")
        self.assertIn("    missing (antiword): gamma×1 delta×1\n", text)
        self.assertRegex(text, r"\nnomap\.doc +\d+ +1 +1\.0000 +1 +1\.0000\n")
        self.assertRegex(text, r"\ncrash\.doc +\d+ +1 +0\.0000 +1 +0\.0000  zarn crash \(signal 11\); below 0\.98\n")
        self.assertRegex(text, r"\nunread\.doc +\d+ +2 +1\.0000 +- +-  catdoc exit 1: catdoc: cannot read\n")
        self.assertIn("5 files, zarn failed on 1\n", text)
        self.assertIn("antiword: 5 files measured, 0 failed; mean recall 0.7000; words kept 0.7692 (10 of 13)\n", text)
        self.assertIn("catdoc: 4 files measured, 1 failed; mean recall 0.6250; words kept 0.7273 (8 of 11)\n", text)
        self.assertIn("  most missed: word×1 gamma×1 delta×1\n", text)
        self.assertLess(text.index("crash.doc"), text.index("good.doc"))
        self.assertLess(text.index("nomap.doc"), text.index("sub/half.DOC"))

    def test_raw_keeps_what_the_peers_add(self):
        files = {"link.doc": {"antiword": "see[1] [pic]", "catdoc": 'see  HYPERLINK "http://a.b" there',
                              "zarn": "see there"}}
        cases = [
            ((), r"\nlink\.doc +\d+ +1 +1\.0000 +2 +1\.0000\n"),
            (("--raw",), r"\nlink\.doc +\d+ +3 +0\.3333 +6 +0\.3333  below 0\.98\n"),
        ]
        for options, row in cases:
            with self.subTest(options=options), tempfile.TemporaryDirectory() as folder:
                _, text = self.run_recall(folder, ("antiword", "catdoc"), files, *options)
                self.assertRegex(text, row)

    def test_missing_and_slow_peers(self):
        files = {"slow.doc": {"antiword": "a b", "catdoc": "a b", "zarn": "a", "hang": ""}}
        cases = [
            # (peers installed, status, expected lines)
            (("catdoc",), 0, ["note: antiword is not installed: skipped",
                              "catdoc: no file measured (1 failed)", "catdoc timeout"]),
            ((), 1, ["note: antiword is not installed: skipped", "note: catdoc is not installed: skipped",
                     "no peer to compare with"]),
        ]
        for installed, expected_status, lines in cases:
            with self.subTest(installed=installed), tempfile.TemporaryDirectory() as folder:
                status, text = self.run_recall(folder, installed, files, "--timeout", "1")
                self.assertEqual(status, expected_status)
                for line in lines:
                    self.assertIn(line, text)


if __name__ == "__main__":
    unittest.main()

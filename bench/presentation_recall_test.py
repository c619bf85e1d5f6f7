#!/usr/bin/env python3
"""Checks bench/presentation_recall.py: the source's words in slide order
(slide text before its notes), and the in-order search that finds the first
word missing or out of place."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("presentation_recall", os.path.join(HERE, "presentation_recall.py"))
recall = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(recall)


class SourceWords(unittest.TestCase):
    def test_generated_deck(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "deck.fodp")
            subprocess.run([sys.executable, os.path.join(HERE, "make_large_fodp.py"), path, "11"], check=True)
            words = recall.source_words(path)
        first = [word for word, slide in words if slide == 1]
        # The title first, the table (slide 1 has one) before the notes, and
        # the second note's words last.
        self.assertEqual(first[:4], ["Slide", "1:", "harbour", "berth"])
        self.assertLess(first.index("t0"), first.index("Note"))
        self.assertEqual(first[-13], "1.2")
        self.assertEqual({slide for _, slide in words}, set(range(1, 12)))
        self.assertIn("t1", [word for word, slide in words if slide == 11])


class InOrder(unittest.TestCase):
    def test_cases(self):
        expected = [("a", 1), ("b", 1), ("a", 2)]
        cases = [
            ("all in order with others between", ["#", "a", "x", "b", "a"], (3, None)),
            ("a repeated word needs its own place", ["a", "b"], (2, ("a", 2))),
            ("out of order", ["b", "a", "a"], (1, ("b", 1))),
            ("nothing", [], (0, ("a", 1))),
        ]
        for name, actual, result in cases:
            with self.subTest(name):
                self.assertEqual(recall.in_order(expected, actual), result)

    def test_marks_dropped(self):
        self.assertEqual(recall.words_of("# **Title** - item |"), ["Title", "item"])


if __name__ == "__main__":
    unittest.main()

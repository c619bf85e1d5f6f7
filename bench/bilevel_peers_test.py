#!/usr/bin/python3
"""Checks bench/bilevel_peers.py: how the decode benchmarks' JSON becomes
milliseconds per page and Mpixel/s, and that a failing pdfimages run gives no
time instead of a fast one."""
import importlib.util
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("bilevel_peers", os.path.join(HERE, "bilevel_peers.py"))
peers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(peers)


def entry(name, real_time, unit, **extra):
    return dict(name=name, run_type="iteration", real_time=real_time, time_unit=unit, **extra)


class ParseBenchJsonTest(unittest.TestCase):
    def test_each_kind_of_entry(self):
        cases = [
            # (entry, expected result for its name)
            (entry("BM_Group4Page", 4.25, "ms", Mpixel=1980.0), (4.25, 1980.0)),
            (entry("BM_Group4Page", 4250.0, "us", Mpixel=1980.0), (4.25, 1980.0)),
            (entry("BM_Group4Page", 4250000.0, "ns"), (4.25, None)),
            (entry("BM_Group4Page", 0.00425, "s"), (4.25, None)),
            (dict(name="BM_Jbig2TextPage", run_type="iteration", error_occurred=True,
                  error_message="no JBIG2 page"), None),
        ]
        for item, expected in cases:
            with self.subTest(item=item):
                got = peers.parse_bench_json(json.dumps({"context": {}, "benchmarks": [item]}))
                self.assertEqual(list(got), [item["name"]])
                if expected is None:
                    self.assertIsNone(got[item["name"]])
                else:
                    self.assertAlmostEqual(got[item["name"]][0], expected[0])
                    self.assertEqual(got[item["name"]][1], expected[1])

    def test_aggregates_of_repeated_runs_are_left_out(self):
        text = json.dumps({"benchmarks": [
            entry("BM_Group4Page", 5.0, "ms"),
            dict(entry("BM_Group4Page_mean", 1.0, "ms"), run_type="aggregate"),
        ]})
        self.assertEqual(list(peers.parse_bench_json(text)), ["BM_Group4Page"])


class BestTest(unittest.TestCase):
    def test_a_failing_run_gives_no_time(self):
        self.assertIsNotNone(peers.best_ms([sys.executable, "-c", "pass"], 2))
        self.assertIsNone(peers.best_ms([sys.executable, "-c", "import sys; sys.exit(1)"], 2))


if __name__ == "__main__":
    unittest.main()

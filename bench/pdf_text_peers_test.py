#!/usr/bin/env python3
"""Checks bench/pdf_text_peers.py with stand-in programs instead of zarn and
its peers: what a run reports (status, peak memory, timeout), which files a
directory yields, when a file is flagged, and a whole run down to its CSV."""
import csv
import importlib.util
import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "pdf_text_peers.py")
_spec = importlib.util.spec_from_file_location("pdf_text_peers", SCRIPT)
peers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(peers)

MB = 1 << 20


def python(code):
    return [sys.executable, "-c", code]


def gone(pid):
    """True once `pid` has exited (a zombie nobody reaped counts as gone)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


class RunnerTest(unittest.TestCase):
    def setUp(self):
        self.runner = peers.Runner(timeout=30)

    def tearDown(self):
        self.runner.close()

    def test_status_of_each_way_to_end(self):
        cases = [
            ("pass", "ok"),
            ("raise SystemExit(3)", "exit 3"),
            ("import os, signal; os.kill(os.getpid(), signal.SIGTERM)", "signal 15"),
        ]
        for code, status in cases:
            with self.subTest(code=code):
                run = self.runner.run(python(code))
                self.assertEqual(run.status, status)
                self.assertIsNotNone(run.seconds)

    def test_output_bytes_counts_every_block(self):
        code = "import sys\nfor _ in range(7): sys.stdout.buffer.write(b'x' * 700001)"
        self.assertEqual(self.runner.output_bytes(python(code)), 7 * 700001)

    def test_timeout_kills_the_tool_and_what_it_started(self):
        with tempfile.TemporaryDirectory() as work:
            pid_file = os.path.join(work, "pid")
            self.runner.timeout = 0.5
            start = time.monotonic()
            run = self.runner.run(["sh", "-c", "sleep 60 & echo $! > %s; wait" % pid_file])
            self.assertLess(time.monotonic() - start, 20)
            self.assertEqual(run.status, "timeout")
            self.assertIsNone(run.seconds)
            with open(pid_file) as f:
                background = int(f.read())
            deadline = time.monotonic() + 5
            while not gone(background) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(gone(background), "the timeout left a process of the run behind")

    def test_peak_memory_is_the_tool_alone(self):
        if not self.runner.gnu_time:
            self.skipTest("GNU time is not installed")
        # This process holds far more than either child, so a peak that
        # carried over the parent's would show.
        ballast = bytearray(300 * MB)
        for i in range(0, len(ballast), 4096):
            ballast[i] = 1
        small = self.runner.run(python("pass"))
        large = self.runner.run(python("b = bytearray(%d)\nfor i in range(0, len(b), 4096): b[i] = 1" % (150 * MB)))
        self.assertLess(small.peak_kb, 100 * 1024)
        self.assertGreaterEqual(large.peak_kb, 150 * 1024)
        self.assertLess(large.peak_kb, 250 * 1024)
        del ballast


class FindPdfsTest(unittest.TestCase):
    def test_directories_recurse_in_order_and_keep_only_pdfs(self):
        with tempfile.TemporaryDirectory() as root:
            tree = os.path.join(root, "set")
            for name in ("b.pdf", "A/z.PDF", "A/notes.txt", "c/d/e.pdf", "pdf"):
                path = os.path.join(tree, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                open(path, "w").close()
            single = os.path.join(root, "single.bin")
            open(single, "w").close()
            found = peers.find_pdfs([tree, single, os.path.join(root, "missing.pdf")])
        self.assertEqual([name for _, name in found], ["A/z.PDF", "b.pdf", "c/d/e.pdf", "single.bin"])
        self.assertEqual(found[0][0], os.path.join(tree, "A/z.PDF"))


def cell(seconds, peak_mb, status="ok"):
    return peers.Cell([peers.Run(seconds, None if peak_mb is None else peak_mb * 1024, status)])


class FlagTest(unittest.TestCase):
    def test_flags_follow_the_ratios_to_mutool(self):
        mutool = cell(1.0, 10)
        cases = [
            ("even", cell(1.0, 10), mutool, ""),
            ("just at the time limit", cell(1.2, 10), mutool, ""),
            ("slow", cell(1.3, 10), mutool, "T"),
            ("just at the memory limit", cell(1.0, 20), mutool, ""),
            ("large", cell(1.0, 21), mutool, "M"),
            ("both", cell(2.0, 30), mutool, "TM"),
            ("zarn timed out", cell(None, None, "timeout"), mutool, ""),
            ("mutool timed out", cell(9.0, 90), cell(None, None, "timeout"), ""),
            ("no mutool", cell(9.0, 90), None, ""),
        ]
        with tempfile.NamedTemporaryFile(suffix=".pdf") as pdf:
            for label, zarn, theirs, flags in cases:
                with self.subTest(label):
                    cells = {"zarn": zarn, "json": cell(1.0, 10)}
                    if theirs:
                        cells["mutool"] = theirs
                    self.assertEqual(peers.FileResult(label, pdf.name, cells, 0).flags, flags)

    def test_cell_takes_the_median_of_the_runs_that_finished(self):
        runs = [peers.Run(3.0, 30 * 1024, "ok"), peers.Run(1.0, 10 * 1024, "ok"),
                peers.Run(2.0, 20 * 1024, "exit 1"), peers.Run(None, 99 * 1024, "timeout")]
        median = peers.Cell(runs)
        self.assertEqual(median.seconds, 2.0)
        self.assertEqual(median.peak_mb, 20.0)
        self.assertEqual(median.status, "exit 1/timeout")


# Stand-ins: zarn sleeps and allocates when the PDF says "slow" and writes
# JSON_BYTES with -j; mutool takes a fixed time and little memory.
JSON_BYTES = 123457
FAKE_ZARN = """#!%(python)s
import sys, time
args = sys.argv[1:]
if open(args[-1]).read().strip() == "slow":
    ballast = bytearray(120 << 20)
    for i in range(0, len(ballast), 4096):
        ballast[i] = 1
    time.sleep(0.8)
if "-j" in args:
    sys.stdout.write("j" * %(json)d)
"""
FAKE_PEER = """#!%(python)s
import time
time.sleep(0.2)
"""


class WholeRunTest(unittest.TestCase):
    def make_bin(self, work, tools, with_gnu_time=True):
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir)
        for name, text in tools.items():
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(text % {"python": sys.executable, "json": JSON_BYTES})
            os.chmod(path, 0o755)
        gnu_time = peers.find_gnu_time()
        if gnu_time and with_gnu_time:
            os.symlink(gnu_time, os.path.join(bin_dir, "time"))
        return bin_dir

    def run_script(self, work, bin_dir, *extra):
        pdfs = os.path.join(work, "pdfs")
        os.makedirs(pdfs)
        for name, content in (("fast.pdf", "fast"), ("slow.pdf", "slow")):
            with open(os.path.join(pdfs, name), "w") as f:
                f.write(content)
        table = os.path.join(work, "rows.csv")
        out = subprocess.run(
            [sys.executable, SCRIPT, os.path.join(bin_dir, "zarn"), pdfs, "--repeat", "1", "--csv", table, *extra],
            capture_output=True, text=True, env={"PATH": bin_dir}, timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        with open(table) as f:
            return out.stdout, {row["file"]: row for row in csv.DictReader(f)}

    def test_rows_flags_and_summary(self):
        with tempfile.TemporaryDirectory() as work:
            bin_dir = self.make_bin(work, {"zarn": FAKE_ZARN, "mutool": FAKE_PEER, "pdftotext": FAKE_PEER})
            stdout, rows = self.run_script(work, bin_dir)
        self.assertEqual(sorted(rows), ["fast.pdf", "slow.pdf"])
        self.assertEqual(rows["fast.pdf"]["flags"], "")
        self.assertEqual(rows["slow.pdf"]["flags"], "TM")
        for row in rows.values():
            self.assertEqual(row["json_output_bytes"], str(JSON_BYTES))
            for tool in ("zarn", "nopres", "mutool", "pdftotext", "json"):
                self.assertEqual(row[tool + "_status"], "ok")
        self.assertIn("flagged: 1 over 1.2x mutool's time, 1 over 2.0x its memory, 1 either", stdout)
        self.assertIn("worst 2 by time ratio zarn/mutool:\n    ", stdout)

    def test_missing_tools_are_left_out(self):
        with tempfile.TemporaryDirectory() as work:
            bin_dir = self.make_bin(work, {"zarn": FAKE_ZARN, "mutool": FAKE_PEER}, with_gnu_time=False)
            stdout, rows = self.run_script(work, bin_dir, "--zarn-arg=--quiet")
        self.assertIn("note: pdftotext is not installed: skipped", stdout)
        # Without GNU time the peaks come from wait4, still enough to tell 120 MB.
        self.assertIn("note: GNU time is not installed", stdout)
        self.assertNotIn("pdftotext_ms", rows["fast.pdf"])
        self.assertEqual(rows["slow.pdf"]["flags"], "TM")
        # The extra argument goes before the file, where zarn takes options.
        for row in rows.values():
            self.assertEqual((row["zarn_status"], row["json_output_bytes"]), ("ok", str(JSON_BYTES)))


if __name__ == "__main__":
    unittest.main()

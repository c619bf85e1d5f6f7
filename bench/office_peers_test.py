#!/usr/bin/env python3
"""Checks bench/office_peers.py with stand-in programs instead of zarn and
its peers: how a zarn that cannot read a file is reported, which files a
directory yields, which peers are found and how they are called, which tool
runs on which format, how LibreOffice is asked for each format, and the best
of the runs."""
import importlib.util
import os
import stat
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
_spec = importlib.util.spec_from_file_location("office_peers", os.path.join(HERE, "office_peers.py"))
peers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(peers)
from pdf_text_peers import Run  # noqa: E402  (the record of one run)


def python(code):
    return [sys.executable, "-c", code]


class RefusalTest(unittest.TestCase):
    def test_each_way_zarn_ends(self):
        cases = [
            ("pass", None),
            ("import sys; sys.stderr.write('zarn: a.docx: format DOCX not yet supported\\n'); sys.exit(2)",
             "cannot open this format yet"),
            ("import sys; sys.stderr.write('warming up\\nzarn: a.docx: bad ZIP\\n'); sys.exit(1)",
             "exit 1: zarn: a.docx: bad ZIP"),
            ("import sys; sys.exit(4)", "exit 4: "),
            ("import os, signal; os.kill(os.getpid(), signal.SIGSEGV)", "crash (signal 11)"),
            ("import time; time.sleep(30)", "timeout"),
        ]
        for code, expected in cases:
            with self.subTest(code=code):
                self.assertEqual(peers.zarn_refusal(python(code), timeout=2), expected)


class FindTest(unittest.TestCase):
    def test_directory_yields_office_files_in_name_order(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "sub"))
            for name in ("b.docx", "a.XLSX", "sub/c.doc", "sub/d.xls", "notes.txt", "e.pdf", "f.docm",
                         "g.pptx", "sub/h.PPT", "i.odp", "j.pptm", "k.fodp", "l.odt", "sub/m.ODS", "n.fodt", "o.ott"):
                open(os.path.join(root, name), "w").close()
            names = [name for _, name in peers.find_documents([root])]
        self.assertEqual(names, ["a.XLSX", "b.docx", "g.pptx", "i.odp", "l.odt", "sub/c.doc", "sub/d.xls",
                                 "sub/h.PPT", "sub/m.ODS"])


class MakeToolsTest(unittest.TestCase):
    """Stand-in programs on a PATH of their own: each peer found is called
    by its own name on the formats it reads, one missing is noted and left
    out."""

    def test_peers_found_on_the_path(self):
        cases = [
            # (programs installed, tools expected, notes expected)
            (("pandoc", "antiword", "catdoc", "xls2csv", "catppt", "soffice"),
             ["zarn", "pandoc", "antiword", "catdoc", "xls2csv", "catppt", "soffice"], []),
            (("antiword",), ["zarn", "antiword"], ["pandoc", "catdoc", "xls2csv", "catppt", "soffice"]),
            (("catdoc", "soffice"), ["zarn", "catdoc", "soffice"], ["pandoc", "antiword", "xls2csv", "catppt"]),
            (("xls2csv",), ["zarn", "xls2csv"], ["pandoc", "antiword", "catdoc", "catppt", "soffice"]),
            (("catppt",), ["zarn", "catppt"], ["pandoc", "antiword", "catdoc", "xls2csv", "soffice"]),
            ((), ["zarn"], ["pandoc", "antiword", "catdoc", "xls2csv", "catppt", "soffice"]),
        ]
        for installed, expected, missing in cases:
            with self.subTest(installed=installed), tempfile.TemporaryDirectory() as bin_dir:
                for name in installed:
                    path = os.path.join(bin_dir, name)
                    open(path, "w").close()
                    os.chmod(path, stat.S_IRWXU)
                old_path = os.environ["PATH"]
                os.environ["PATH"] = bin_dir
                try:
                    tools, notes = peers.make_tools("/x/zarn", ["-q"], "/tmp/p", use_soffice=True)
                finally:
                    os.environ["PATH"] = old_path
                self.assertEqual([tool.name for tool in tools], expected)
                self.assertEqual(notes, ["%s is not installed: skipped" % name for name in missing])
                for tool in tools:
                    if tool.name == "zarn":
                        self.assertEqual(tool.command("a.doc"), ["/x/zarn", "-q", "a.doc"])
                    elif tool.name in ("antiword", "catdoc"):
                        self.assertEqual(tool.command("a.doc"), [tool.name, "a.doc"])
                        self.assertEqual(tool.formats, (".doc",))
                    elif tool.name == "xls2csv":
                        self.assertEqual(tool.command("a.xls"), ["xls2csv", "a.xls"])
                        self.assertEqual(tool.formats, (".xls",))
                    elif tool.name == "catppt":
                        self.assertEqual(tool.command("a.ppt"), ["catppt", "a.ppt"])
                        self.assertEqual(tool.formats, (".ppt",))


class SofficeCommandTest(unittest.TestCase):
    def test_workbooks_convert_to_csv_decks_to_the_other_family_and_documents_print_text(self):
        profile = "/tmp/office_peers.x"
        user = "-env:UserInstallation=file:///tmp/office_peers.x/user"
        csv = ["--convert-to", "csv", "--outdir", "/tmp/office_peers.x/csv"]
        odp = ["--convert-to", "odp", "--outdir", "/tmp/office_peers.x/odp"]
        pptx = ["--convert-to", "pptx", "--outdir", "/tmp/office_peers.x/pptx"]
        cases = [
            ("a.xlsx", csv),
            ("b.XLS", csv),
            ("c.docx", ["--cat"]),
            ("d.doc", ["--cat"]),
            ("e.pptx", odp),
            ("f.PPT", odp),
            ("g.ods", csv),
            ("h.odt", ["--cat"]),
            ("i.ODP", pptx),
        ]
        for name, action in cases:
            with self.subTest(name=name):
                self.assertEqual(peers.soffice_command(profile, name), ["soffice", user, "--headless", *action, name])


class MeasureTest(unittest.TestCase):
    def setUp(self):
        self.runner = peers.Runner(timeout=30)
        self.work = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.runner.close()
        self.work.cleanup()

    def document(self, name):
        path = os.path.join(self.work.name, name)
        open(path, "w").close()
        return path

    def test_tools_run_only_on_their_formats_and_a_refusing_zarn_is_not_timed(self):
        # Each stand-in appends a line to its own log per run, so the runs can be counted.
        def logging_tool(name, formats, code="pass"):
            log = os.path.join(self.work.name, name + ".log")
            script = "import sys; open(%r, 'a').write('run\\n'); %s" % (log, code)
            return peers.Tool(name, lambda f: python(script), formats), log

        refusing = "sys.stderr.write('format DOCX not yet supported\\n'); sys.exit(2)"
        cases = [
            # (file, zarn's code, tools expected timed, zarn's note)
            ("a.docx", "pass", {"zarn", "pandoc", "soffice"}, ""),
            ("a.doc", "pass", {"zarn", "antiword", "catdoc", "soffice"}, ""),
            ("c.doc", refusing, {"antiword", "catdoc", "soffice"}, "cannot open this format yet"),
            ("a.xlsx", "pass", {"zarn", "soffice"}, ""),
            ("a.xls", "pass", {"zarn", "xls2csv", "soffice"}, ""),
            ("a.pptx", "pass", {"zarn", "soffice"}, ""),
            ("b.ppt", "pass", {"zarn", "catppt", "soffice"}, ""),
            ("a.odt", "pass", {"zarn", "pandoc", "soffice"}, ""),
            ("a.ods", "pass", {"zarn", "soffice"}, ""),
            ("a.odp", refusing, {"soffice"}, "cannot open this format yet"),
            ("a.ppt", refusing, {"catppt", "soffice"}, "cannot open this format yet"),
            ("b.docx", refusing, {"pandoc", "soffice"}, "cannot open this format yet"),
        ]
        for file, zarn_code, timed, note in cases:
            with self.subTest(file=file, zarn=zarn_code):
                tools, logs = zip(logging_tool("zarn", peers.EXTENSIONS, zarn_code),
                                  logging_tool("pandoc", peers.PANDOC_FORMATS),
                                  logging_tool("antiword", peers.WORD97_FORMATS),
                                  logging_tool("catdoc", peers.WORD97_FORMATS),
                                  logging_tool("xls2csv", peers.EXCEL97_FORMATS),
                                  logging_tool("catppt", peers.POWERPOINT97_FORMATS),
                                  logging_tool("soffice", peers.EXTENSIONS))
                for log in logs:
                    if os.path.exists(log):
                        os.unlink(log)
                results = peers.measure(self.runner, self.document(file), tools, repeat=3)
                for tool, log in zip(tools, logs):
                    runs = 0
                    if os.path.exists(log):
                        with open(log) as runs_log:
                            runs = runs_log.read().count("run")
                    if tool.name in timed:
                        # zarn's untimed first run comes on top of the three.
                        self.assertEqual(runs, 4 if tool.name == "zarn" else 3, tool.name)
                        self.assertIsNotNone(results[tool.name].seconds, tool.name)
                    else:
                        self.assertIsNone(results[tool.name].seconds, tool.name)
                self.assertEqual(results["zarn"].note, note)

    def test_best_is_the_fastest_finished_run(self):
        best = peers.Best([Run(0.5, 2048, "ok"), Run(0.2, 4096, "ok"), Run(0.1, 1024, "exit 1"),
                           Run(None, 0, "timeout")])
        self.assertEqual(best.seconds, 0.2)
        self.assertEqual(best.peak_mb, 2.0)
        self.assertEqual(best.note, "exit 1/timeout")

    def test_no_finished_run_has_no_figures(self):
        best = peers.Best([Run(None, 0, "timeout"), Run(0.3, 1024, "signal 11")])
        self.assertIsNone(best.seconds)
        self.assertIsNone(best.peak_mb)
        self.assertEqual(best.note, "signal 11/timeout")


if __name__ == "__main__":
    unittest.main()

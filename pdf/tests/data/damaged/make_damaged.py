#!/usr/bin/python3
"""Damaged copies of a real two-page PDF, for the recovery tests.

ghostscript.pdf (pdf/tests/data) is rewritten by qpdf twice: once with a
classic cross-reference table and every object in the file body
("classic-*"), once with a cross-reference stream and most objects inside an
object stream ("objstm-*"). Each is then damaged in seven ways:

  shifted     5 bytes inserted after the header line, so every offset the
              cross-reference section gives is 5 bytes short
  junk        80 bytes of junk before "%PDF-"
  no-xref     the cross-reference table (or stream object) removed, the
              trailer and "startxref" left in place
  no-trailer  everything from the trailer dictionary (or, for a stream,
              from "startxref") to the end removed
  cut50, cut75, cut90
              the file cut at 50, 75 and 90 % of its length; these start
              from a linearized rewrite, which puts the first page and its
              content first, as web-ready writers do, and the page tree and
              the last page after them

Run from anywhere: python3 pdf/tests/data/damaged/make_damaged.py
"""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "ghostscript.pdf")


def rewrite(source, target, object_streams, linearize=False):
    subprocess.run(["qpdf", "--deterministic-id", "--compress-streams=y",
                    "--object-streams=" + object_streams] + (["--linearize"] if linearize else []) +
                   [source, target], check=True)
    with open(target, "rb") as f:
        return f.read()


def damaged(data, linearized, stream_xref):
    header_end = data.index(b"\n") + 1
    variants = {
        "shifted": data[:header_end] + b"%pad\n" + data[header_end:],
        "junk": b"From: someone\nSubject: a report\n" + b"x" * 47 + b"\n" + data,
    }
    startxref = data.rindex(b"startxref")
    if stream_xref:
        offset = int(data[startxref + 9:].split()[0])
        end = data.index(b"endobj", offset) + len(b"endobj\n")
        variants["no-xref"] = data[:offset] + data[end:]
        variants["no-trailer"] = data[:startxref]
    else:
        table = data.rindex(b"xref", 0, startxref)
        trailer = data.rindex(b"trailer", 0, startxref)
        variants["no-xref"] = data[:table] + data[trailer:]
        variants["no-trailer"] = data[:trailer]
    for percent in (50, 75, 90):
        variants["cut%d" % percent] = linearized[:len(linearized) * percent // 100]
    assert len(variants["junk"]) == len(data) + 80
    return variants


def main():
    with tempfile.TemporaryDirectory() as work:
        for name, object_streams in (("classic", "disable"), ("objstm", "generate")):
            data = rewrite(SOURCE, os.path.join(work, name + ".pdf"), object_streams)
            linearized = rewrite(SOURCE, os.path.join(work, name + "-linearized.pdf"), object_streams, True)
            for variant, content in damaged(data, linearized, object_streams == "generate").items():
                with open(os.path.join(HERE, "%s-%s.pdf" % (name, variant)), "wb") as out:
                    out.write(content)


if __name__ == "__main__":
    main()

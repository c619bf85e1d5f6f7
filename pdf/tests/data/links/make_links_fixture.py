#!/usr/bin/python3
"""Builds links.pdf from links.tex with pdflatex (hyperref: internal links
through named destinations, web and mail links, a three-level outline) and
records what poppler-utils and MuPDF read from it:

- links.pdfinfo-url: `pdfinfo -url links.pdf`, the URIs of every page;
- links.outline: `mutool show links.pdf outline`, the bookmark titles with
  their nesting.

The tests compare against these recorded answers, so only this script needs
TeX, poppler-utils and MuPDF.

Usage: make_links_fixture.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import shutil
import subprocess
import sys
import tempfile

ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")
HERE = os.path.dirname(os.path.abspath(__file__))


def output_of(arguments):
    return subprocess.run(arguments, env=ENVIRONMENT, check=True, capture_output=True).stdout


def main():
    output = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(HERE, "links.tex"), work)
        # The second run resolves the references that the first one wrote.
        for _ in range(2):
            subprocess.run(["pdflatex", "-interaction=batchmode", "links.tex"], cwd=work, env=ENVIRONMENT,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, "links.pdf"), os.path.join(output, "links.pdf"))
    pdf = os.path.join(output, "links.pdf")
    with open(os.path.join(output, "links.pdfinfo-url"), "wb") as out:
        out.write(output_of(["pdfinfo", "-url", pdf]))
    with open(os.path.join(output, "links.outline"), "wb") as out:
        out.write(output_of(["mutool", "show", pdf, "outline"]))


if __name__ == "__main__":
    main()

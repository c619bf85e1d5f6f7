#!/usr/bin/python3
"""Writes the reading-order fixtures: columns-one.pdf, a two-page pdfTeX
article in one column with section headings, and columns-two.pdf, three
pages in two columns under a title and an abstract set across both, each
with its pdftotext plain output (NAME.txt), and tagged.structtext, the
structure text of tagged.pdf as `pdfinfo -struct-text` prints it. The tests read the recorded outputs, so
neither tool is needed to run them.

The prose is drawn from a fixed vocabulary by a fixed generator, without
words that pdfTeX would set with ligatures.

Usage: make_reading_order_fixtures.py [OUTPUT_DIR]   (default: the directory of this script)
"""

import os
import shutil
import subprocess
import sys
import tempfile

ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris nisi aliquip "
         "ex ea commodo consequat duis aute irure in reprehenderit voluptate velit esse cillum eu nulla "
         "pariatur excepteur sint occaecat cupidatat non proident sunt culpa qui deserunt mollit anim id est "
         "laborum").split()


def prose(seed, paragraphs, sentences=6):
    """Paragraphs of sentences of 8 to 17 words from a linear congruential generator."""
    state = seed
    out = []
    for _ in range(paragraphs):
        sentence_list = []
        for _ in range(sentences):
            words = []
            state = (state * 1103515245 + 12345) % 2**31
            for _ in range(8 + state % 10):
                state = (state * 1103515245 + 12345) % 2**31
                words.append(WORDS[(state >> 8) % len(WORDS)])
            words[0] = words[0].capitalize()
            sentence_list.append(" ".join(words) + ".")
        out.append(" ".join(sentence_list))
    return "\n\n".join(out)


PREAMBLE = r"""\documentclass[%s]{article}
\usepackage[a4paper,margin=2.5cm]{geometry}
\pdfinfoomitdate=1 \pdftrailerid{} \pdfsuppressptexinfo=-1
"""


def one_column():
    body = []
    for section in range(1, 4):
        body.append(r"\section*{Section %d}" % section)
        body.append(prose(section * 7919, 4))
    return (PREAMBLE % "11pt" + "\\begin{document}\n" + "\n\n".join(body) + "\n\\end{document}\n")


def two_columns():
    # Plain paragraphs: a heading at the top of one column and not the other
    # makes pdftotext read the columns out of order, and the recording must
    # be the reading a person would make. A column gap of 24pt (the class's
    # 10pt leave less than the 15 units between span starts, or the 10 units
    # of free grid cells, that a column gap needs), and a middle page filled
    # in both columns.
    body = [r"\title{Reading Order of Two Columns}", r"\author{Zarn Fixture}", r"\date{1 January 2024}",
            r"\twocolumn[\maketitle\begin{center}\begin{minipage}{0.8\textwidth}" + prose(104729, 1, 4) +
            r"\end{minipage}\end{center}\vspace{1em}]", prose(15485863, 26)]
    return (PREAMBLE % "10pt,twocolumn" + "\\setlength{\\columnsep}{24pt}\n\\begin{document}\n" +
            "\n\n".join(body) + "\n\\end{document}\n")


def build(name, source, output_dir, work):
    tex = os.path.join(work, name + ".tex")
    with open(tex, "w") as f:
        f.write(source)
    subprocess.run(["pdflatex", "-interaction=batchmode", "-halt-on-error", name + ".tex"], cwd=work,
                   env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL)
    pdf = os.path.join(output_dir, name + ".pdf")
    shutil.copy(os.path.join(work, name + ".pdf"), pdf)
    subprocess.run(["pdftotext", pdf, os.path.join(output_dir, name + ".txt")], check=True)


def main():
    output_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        build("columns-one", one_column(), output_dir, work)
        build("columns-two", two_columns(), output_dir, work)
    tagged = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tagged.pdf")
    with open(os.path.join(output_dir, "tagged.structtext"), "w") as f:
        subprocess.run(["pdfinfo", "-struct-text", tagged], check=True, stdout=f, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()

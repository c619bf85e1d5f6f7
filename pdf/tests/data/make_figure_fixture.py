#!/usr/bin/python3
"""Makes figure.pdf, a pdfLaTeX document whose two pages each include the
same one-page PDF figure with text, and its oracles.

pdfTeX places an included PDF page as a Form XObject with the page's own
resources, so the figure's words are drawn from inside a form, scaled by the
cm around its Do, and the second page uses the very same form as the first.
Beside the PDF the script records figure.pdfinfo, figure.pdffonts and
figure.bbox (the words of `pdftotext -bbox-layout`), as make_fixtures.py does
for the other fixtures; the tests read these without the tools.

Usage: make_figure_fixture.py [OUTPUT_DIR]   (default: the directory of this script)
Needs TeX Live (pdflatex, graphicx) and poppler-utils.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from make_fixtures import ENVIRONMENT, record_oracles

# The figure: a framed box with a label and a caption-like line, on a page
# cut to its size.
FIGURE = r"""\documentclass{article}
\pdftrailerid{}
\pagestyle{empty}
\pdfpagewidth=200bp \pdfpageheight=80bp
\hoffset=-1in \voffset=-1in
\oddsidemargin=10bp \topmargin=10bp \headheight=0pt \headsep=0pt
\textwidth=180bp \parindent=0pt
\begin{document}
\fbox{Figure label inside}

Measured values: 42 and 17.
\end{document}
"""

# The document: text around the figure, scaled, on two pages.
DOCUMENT = r"""\documentclass{article}
\usepackage{graphicx}
\pdftrailerid{}
\pagestyle{empty}
\pdfpagewidth=612bp \pdfpageheight=792bp
\begin{document}
Text before the figure.

\includegraphics[width=300bp]{inner.pdf}

Text after the figure.
\newpage
The same figure again, smaller.

\includegraphics[width=150bp]{inner.pdf}
\end{document}
"""


def run(arguments, cwd):
    subprocess.run(arguments, cwd=cwd, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def main():
    output = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(__file__))
    with tempfile.TemporaryDirectory() as work:
        for name, text in (("inner.tex", FIGURE), ("figure.tex", DOCUMENT)):
            with open(os.path.join(work, name), "w", encoding="utf-8") as out:
                out.write(text)
        run(["pdflatex", "-interaction=batchmode", "inner.tex"], work)
        run(["pdflatex", "-interaction=batchmode", "figure.tex"], work)
        shutil.copy(os.path.join(work, "figure.pdf"), os.path.join(output, "figure.pdf"))
    record_oracles(output, "figure")


if __name__ == "__main__":
    main()

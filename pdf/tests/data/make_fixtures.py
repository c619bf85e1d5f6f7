#!/usr/bin/python3
"""Writes the PDF fixtures of the document and font-loading tests, and what
poppler-utils read from them.

- libreoffice.pdf: a flat OpenDocument text of two pages converted by
  LibreOffice (soffice --headless --convert-to pdf): embedded TrueType subsets,
  Greek and Cyrillic text, title, author and subject.
- pdftex.pdf: a two-page LaTeX document by pdflatex, the second page A5, with
  Computer Modern text and mathematics and a line in Helvetica (embedded Type 1
  subsets), title and author through \\pdfinfo.
- ghostscript.pdf: a PostScript program through Ghostscript's pdfwrite with
  fonts left out (-dEmbedAllFonts=false): Helvetica, Times-Roman and Courier
  (standard 14) and Palatino-Roman (not), two pages of different sizes.
- qpdf variants: rotated.pdf (ghostscript.pdf with page 1 turned by +90),
  encrypted.pdf (libreoffice.pdf under AES-256 with the user password
  "user-secret" and the owner password "owner-secret") and objstreams.pdf
  (pdftex.pdf with its objects in object streams).

For each NAME.pdf the script keeps NAME.pdfinfo, the output of
`pdfinfo -box -rawdates -f 1 -l 99` (with -upw for encrypted.pdf),
NAME.pdffonts, the output of `pdffonts`, and NAME.bbox, the words with their
boxes from `pdftotext -bbox-layout`; the tests read these recorded answers,
so only this script needs LibreOffice, TeX, Ghostscript, qpdf and
poppler-utils.

Usage: make_fixtures.py [--oracles-only] [OUTPUT_DIR]
  (default: the directory of this script; --oracles-only records the answers
  for the PDFs already there without making them again)
"""

import os
import shutil
import subprocess
import sys
import tempfile

# Fixed dates make the outputs reproducible where the tools allow it.
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")

FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta>
  <dc:title>Fixture report</dc:title>
  <meta:initial-creator>Ann Writer</meta:initial-creator>
  <dc:creator>Ann Writer</dc:creator>
  <dc:subject>PDF reading</dc:subject>
 </office:meta>
 <office:font-face-decls>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"
   xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>
  <style:font-face style:name="DejaVu Sans Mono" svg:font-family="'DejaVu Sans Mono'"
   xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>
 </office:font-face-decls>
 <office:automatic-styles>
  <style:style style:name="Break" style:family="paragraph">
   <style:paragraph-properties fo:break-before="page"/>
  </style:style>
  <style:style style:name="Code" style:family="text">
   <style:text-properties style:font-name="DejaVu Sans Mono"/>
  </style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <text:p>Quarterly report with Greek \u03b1\u03b2\u03b3 and Cyrillic \u041f\u0440\u0438\u0432\u0435\u0442.</text:p>
   <text:p>A line of <text:span text:style-name="Code">monospaced code</text:span>.</text:p>
   <text:p text:style-name="Break">Second page.</text:p>
  </office:text>
 </office:body>
</office:document>
"""

LATEX = r"""\documentclass{article}
\pdfinfo{/Title (pdfTeX fixture) /Author (Tex Writer) /Subject (Two page sizes)}
\pdftrailerid{}
\pagestyle{empty}
\pdfpagewidth=612bp \pdfpageheight=792bp
\begin{document}
Computer Modern text with mathematics: $\alpha + \beta \le \gamma$.

{\fontfamily{phv}\selectfont A line in Helvetica.}
\newpage
\pdfpagewidth=420bp \pdfpageheight=595bp
Second page, A5.
\end{document}
"""

POSTSCRIPT = """%!PS-Adobe-3.0
[ /Title (Ghostscript fixture) /Author (PS Writer) /Subject (Standard fonts) /DOCINFO pdfmark
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 14 scalefont setfont 72 700 moveto (Helvetica, not embedded) show
/Times-Roman findfont 12 scalefont setfont 72 680 moveto (Times-Roman, not embedded) show
/Palatino-Roman findfont 12 scalefont setfont 72 660 moveto (Palatino, not embedded) show
showpage
<< /PageSize [595 842] >> setpagedevice
/Courier findfont 10 scalefont setfont 72 760 moveto (Courier on an A4 page) show
showpage
"""


def run(arguments, cwd=None):
    subprocess.run(arguments, cwd=cwd, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def record_oracles(output, name, password=None):
    path = os.path.join(output, name + ".pdf")
    info = ["pdfinfo", "-box", "-rawdates", "-f", "1", "-l", "99"]
    fonts = ["pdffonts"]
    if password:
        info += ["-upw", password]
        fonts += ["-upw", password]
    words = ["pdftotext", "-bbox-layout"]
    if password:
        words += ["-upw", password]
    for command, suffix in ((info, ".pdfinfo"), (fonts, ".pdffonts"), (words, ".bbox")):
        arguments = command + [path] + (["-"] if command is words else [])
        text = subprocess.run(arguments, env=ENVIRONMENT, check=True, capture_output=True).stdout
        with open(os.path.join(output, name + suffix), "wb") as out:
            out.write(text)


def record_all_oracles(output):
    for name in ("libreoffice", "pdftex", "ghostscript", "rotated", "objstreams"):
        record_oracles(output, name)
    record_oracles(output, "encrypted", "user-secret")


def main():
    arguments = sys.argv[1:]
    oracles_only = "--oracles-only" in arguments
    arguments = [a for a in arguments if a != "--oracles-only"]
    output = os.path.abspath(arguments[0] if arguments else os.path.dirname(__file__))
    if oracles_only:
        record_all_oracles(output)
        return
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "libreoffice.fodt"), "w", encoding="utf-8") as out:
            out.write(FODT)
        profile = "file://" + os.path.join(work, "profile")
        run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "--outdir", work,
             os.path.join(work, "libreoffice.fodt")])

        with open(os.path.join(work, "pdftex.tex"), "w", encoding="utf-8") as out:
            out.write(LATEX)
        run(["pdflatex", "-interaction=batchmode", "pdftex.tex"], cwd=work)

        with open(os.path.join(work, "ghostscript.ps"), "w", encoding="utf-8") as out:
            out.write(POSTSCRIPT)
        run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dEmbedAllFonts=false",
             "-sOutputFile=" + os.path.join(work, "ghostscript.pdf"), os.path.join(work, "ghostscript.ps")])

        for name in ("libreoffice", "pdftex", "ghostscript"):
            shutil.copy(os.path.join(work, name + ".pdf"), os.path.join(output, name + ".pdf"))

    def fixture(name):
        return os.path.join(output, name + ".pdf")

    run(["qpdf", fixture("ghostscript"), "--rotate=+90:1", fixture("rotated")])
    run(["qpdf", "--encrypt", "user-secret", "owner-secret", "256", "--", fixture("libreoffice"),
         fixture("encrypted")])
    run(["qpdf", "--object-streams=generate", fixture("pdftex"), fixture("objstreams")])

    record_all_oracles(output)


if __name__ == "__main__":
    main()

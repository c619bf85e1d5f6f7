#!/usr/bin/env python3
"""Writes small documents whose tables are known cell by cell and turns them
into PDFs, for bench/pdf_table_cells.py.

usage: make_table_pdfs.py OUTDIR [--soffice BIN] [--pdflatex BIN]

For each document it writes OUTDIR/NAME.pdf and OUTDIR/NAME.cells.json, the
rows of cells the PDF shows as lists of strings (an empty list when the
document holds no table); the sources are kept in OUTDIR/sources/.

  calc-borders, calc-plain
      a LibreOffice Calc range of 6 rows and 5 columns (a narrow numeric id
      column, a text column, a long text column wrapped in its cells, a
      number column and a date column), once with every cell bordered and
      once with no borders at all; no page header or footer is printed
  writer-wrapped
      a LibreOffice Writer table with a bold header row and cells whose text
      wraps onto two or three lines, between two paragraphs of prose
  latex-rules, latex-plain, latex-para
      LaTeX tabulars with \\hline rules, without any rules, and with a
      p{3cm} column of text wrapped over several lines
  writer-list
      a Writer report with nested bullets and "a." "b." items, a list that
      must not be read as a table

The office documents are written as flat XML (.fods, .fodt) and converted by
`soffice --headless --convert-to pdf` with a profile of its own under the
system's temporary folder, so a running LibreOffice is left alone; the LaTeX
ones by pdflatex. A kind whose program is missing is skipped with a note.

  python3 bench/make_table_pdfs.py /tmp/tableset
  python3 bench/pdf_table_cells.py /tmp/tableset
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

TOOL_TIMEOUT = 300

PARTS_HEADER = ["Id", "Part", "Description", "Price", "Delivered"]
PARTS = [
    ("1", "Anchor bolt", "Galvanised steel bolt for fixing timber frames to concrete foundations", "12.50",
     "2024-01-15"),
    ("2", "Hinge", "Stainless hinge with a removable pin, sold in pairs for interior doors", "4.75",
     "2024-02-03"),
    ("3", "Shelf bracket", "Heavy bracket rated for forty kilograms when screwed into solid brick", "8.20",
     "2024-03-21"),
    ("4", "Wall plug", "Nylon plug for hollow plasterboard walls, sold in packs of fifty pieces", "3.10",
     "2024-04-09"),
    ("5", "Cable tie", "Black ties three hundred millimetres long that resist sunlight outdoors", "6.95",
     "2024-05-30"),
]

STEPS_HEADER = ["Step", "What to do", "Why it matters"]
STEPS = [
    ("Prepare", "Clear the floor of furniture and lift the old carpet together with its gripper rods and underlay.",
     "A clean and level floor keeps the new boards from creaking or lifting at the joints."),
    ("Acclimatise", "Leave the unopened packs of boards flat in the room for two full days before laying them.",
     "Wood takes up the moisture of the room and will not swell or shrink after it is laid."),
    ("Lay", "Start along the longest straight wall and stagger the end joints of neighbouring rows.",
     "Staggered joints spread the load and make the finished floor look natural."),
    ("Finish", "Fit the skirting boards and cover the expansion gap at each doorway with a threshold strip.",
     "The gap lets the floor move with the seasons without buckling."),
]

CITIES_HEADER = ["City", "Country", "Population"]
CITIES = [
    ("Lisbon", "Portugal", "545923"),
    ("Oslo", "Norway", "709037"),
    ("Tallinn", "Estonia", "454532"),
    ("Valletta", "Malta", "5827"),
    ("Zagreb", "Croatia", "767131"),
]

TOOLS_HEADER = ["Tool", "Purpose", "Weight"]
TOOLS = [
    ("Claw hammer", "Drives nails into timber and pulls them out again when a joint goes wrong", "450 g"),
    ("Block plane", "Trims the end grain of boards and softens sharp edges", "680 g"),
    ("Marking gauge", "Scribes a line parallel to an edge for cutting joints", "210 g"),
    ("Coping saw", "Cuts curves and the waste out of dovetail joints", "300 g"),
]

NAMESPACES = """ xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""""

BORDER = ' fo:border="0.5pt solid #000000"'

# A page with no header or footer, so the PDF shows only the document.
PAGE = """  <style:page-layout style:name="page">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm"
    fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
   <style:header-style/>
   <style:footer-style/>
  </style:page-layout>
"""
MASTER = """ <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="page">
   <style:header style:display="false"/>
   <style:footer style:display="false"/>
  </style:master-page>
 </office:master-styles>
"""


def calc_document(borders):
    """A .fods of the parts range and its expected cells."""
    border = BORDER if borders else ""
    cell_styles = [
        ("head", "", ' fo:font-weight="bold"', ""),
        ("text", "", "", ""),
        ("wrap", ' fo:wrap-option="wrap" style:vertical-align="top"', "", ""),
        ("price", "", "", ' style:data-style-name="price"'),
        ("date", "", "", ' style:data-style-name="iso-date"'),
    ]
    styles = "".join(
        '  <style:style style:name="%s" style:family="table-cell" style:parent-style-name="Default"%s>\n'
        '   <style:table-cell-properties%s%s/>\n'
        '   <style:text-properties fo:font-size="10pt"%s/>\n'
        '  </style:style>\n' % (name, data, border, cell, text) for name, cell, text, data in cell_styles)
    widths = ["1cm", "3cm", "5cm", "2cm", "2.5cm"]
    columns = "".join('  <style:style style:name="c%d" style:family="table-column">'
                      '<style:table-column-properties style:column-width="%s"/></style:style>\n' % (i, w)
                      for i, w in enumerate(widths))

    def cell(style, text, value=""):
        return ('<table:table-cell table:style-name="%s"%s><text:p>%s</text:p></table:table-cell>'
                % (style, value or ' office:value-type="string"', escape(text)))

    rows = ["<table:table-row>" + "".join(cell("head", h) for h in PARTS_HEADER) + "</table:table-row>"]
    for number, name, description, price, date in PARTS:
        rows.append("<table:table-row>" + "".join([
            cell("text", number, ' office:value-type="float" office:value="%s"' % number),
            cell("text", name),
            cell("wrap", description),
            cell("price", price, ' office:value-type="float" office:value="%s"' % price),
            cell("date", date, ' office:value-type="date" office:date-value="%s"' % date),
        ]) + "</table:table-row>")
    source = """<?xml version="1.0" encoding="UTF-8"?>
<office:document%s
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:styles>
  <style:default-style style:family="table-cell">
   <style:text-properties fo:language="en" fo:country="US"/>
  </style:default-style>
  <style:style style:name="Default" style:family="table-cell"/>
  <number:number-style style:name="price">
   <number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>
  </number:number-style>
  <number:date-style style:name="iso-date">
   <number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/>
   <number:text>-</number:text><number:day number:style="long"/>
  </number:date-style>
 </office:styles>
 <office:automatic-styles>
%s%s%s  <style:style style:name="sheet" style:family="table" style:master-page-name="Default">
   <style:table-properties table:display="true"/>
  </style:style>
 </office:automatic-styles>
%s <office:body>
  <office:spreadsheet>
   <table:table table:name="Parts" table:style-name="sheet">
%s
%s
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
""" % (NAMESPACES, PAGE, columns, styles, MASTER,
       "\n".join('    <table:table-column table:style-name="c%d"/>' % i for i in range(len(widths))),
       "\n".join("    " + row for row in rows))
    return source, [PARTS_HEADER] + [list(row) for row in PARTS]


def writer_document(body, automatic_styles=""):
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document%s
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:paragraph-properties fo:margin-bottom="0.2cm"/>
   <style:text-properties fo:font-size="11pt" fo:language="en" fo:country="US" fo:hyphenate="false"/>
  </style:default-style>
  <style:style style:name="Heading" style:family="paragraph">
   <style:paragraph-properties fo:margin-top="0.4cm" fo:margin-bottom="0.2cm"/>
   <style:text-properties fo:font-size="15pt" fo:font-weight="bold"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
%s%s </office:automatic-styles>
%s <office:body>
  <office:text>
%s
  </office:text>
 </office:body>
</office:document>
""" % (NAMESPACES, PAGE, automatic_styles, MASTER, body)


def paragraph(text, style=""):
    attribute = ' text:style-name="%s"' % style if style else ""
    return "   <text:p%s>%s</text:p>" % (attribute, escape(text))


def heading(text):
    return '   <text:h text:style-name="Heading" text:outline-level="1">%s</text:h>' % escape(text)


def writer_table_document():
    """A .fodt of the flooring steps table and its expected cells."""
    styles = """  <style:style style:name="steps" style:family="table">
   <style:table-properties style:width="17cm" table:align="left"/>
  </style:style>
  <style:style style:name="narrow" style:family="table-column">
   <style:table-column-properties style:column-width="3cm"/>
  </style:style>
  <style:style style:name="wide" style:family="table-column">
   <style:table-column-properties style:column-width="7cm"/>
  </style:style>
  <style:style style:name="cell" style:family="table-cell">
   <style:table-cell-properties fo:padding="0.1cm"%s/>
  </style:style>
  <style:style style:name="bold" style:family="paragraph">
   <style:text-properties fo:font-weight="bold"/>
  </style:style>
""" % BORDER

    def row(texts, style=""):
        cells = "".join('<table:table-cell table:style-name="cell" office:value-type="string">'
                        '<text:p%s>%s</text:p></table:table-cell>'
                        % (' text:style-name="%s"' % style if style else "", escape(t)) for t in texts)
        return "     <table:table-row>%s</table:table-row>" % cells

    table = "\n".join([
        '   <table:table table:name="Steps" table:style-name="steps">',
        '    <table:table-column table:style-name="narrow"/>',
        '    <table:table-column table:style-name="wide" table:number-columns-repeated="2"/>',
        "    <table:table-header-rows>",
        row(STEPS_HEADER, "bold"),
        "    </table:table-header-rows>",
        *(row(step) for step in STEPS),
        "   </table:table>",
    ])
    body = "\n".join([
        heading("Laying a floating floor"),
        paragraph("A floating floor rests on its underlay instead of being nailed down, so it can be laid in a "
                  "weekend by one person with ordinary hand tools. The table below gives the order of the work."),
        table,
        paragraph("Keep the offcuts of the last row: they make good starting pieces for the next room, and the "
                  "spare boards will be needed if one is ever damaged."),
    ])
    return writer_document(body, styles), [STEPS_HEADER] + [list(step) for step in STEPS]


def writer_list_document():
    """A .fodt report of nested bullets and lettered items; it holds no table."""
    styles = """  <text:list-style style:name="bullets">
   <text:list-level-style-bullet text:level="1" text:bullet-char="•">
    <style:list-level-properties text:space-before="0.5cm" text:min-label-width="0.5cm"/>
   </text:list-level-style-bullet>
   <text:list-level-style-bullet text:level="2" text:bullet-char="◦">
    <style:list-level-properties text:space-before="1.2cm" text:min-label-width="0.5cm"/>
   </text:list-level-style-bullet>
  </text:list-style>
  <text:list-style style:name="letters">
   <text:list-level-style-number text:level="1" style:num-format="a" style:num-suffix=".">
    <style:list-level-properties text:space-before="0.5cm" text:min-label-width="0.7cm"/>
   </text:list-level-style-number>
  </text:list-style>
"""

    def items(texts, nested=None):
        out = []
        for text in texts:
            inner = ""
            if nested and text in nested:
                inner = "<text:list>%s</text:list>" % "".join(
                    "<text:list-item><text:p>%s</text:p></text:list-item>" % escape(t) for t in nested[text])
            out.append("<text:list-item><text:p>%s</text:p>%s</text:list-item>" % (escape(text), inner))
        return "".join(out)

    body = "\n".join([
        heading("Site inspection report"),
        paragraph("The inspection of the warehouse roof took place on the morning of 14 March in dry weather. "
                  "The findings below are grouped by the part of the building they concern."),
        heading("Findings"),
        '   <text:list text:style-name="bullets">%s</text:list>' % items(
            ["Roof covering", "Gutters and downpipes", "Skylights"],
            {"Roof covering": ["Two sheets near the north ridge are cracked.",
                               "Fixings along the east verge have rusted through."],
             "Gutters and downpipes": ["The valley gutter holds standing water after rain."]}),
        heading("Actions"),
        paragraph("The contractor is asked to:"),
        '   <text:list text:style-name="letters">%s</text:list>' % items([
            "replace the cracked sheets before the end of April;",
            "renew every rusted fixing along the east verge;",
            "clear the valley gutter and check its fall to the outlet.",
        ]),
        paragraph("A second inspection will follow once the work is complete."),
    ])
    return writer_document(body, styles), []


LATEX_PREAMBLE = r"""\documentclass[11pt]{article}
\usepackage{array}
\input{glyphtounicode}
\pdfgentounicode=1
\pagestyle{empty}
\hyphenpenalty=10000
\exhyphenpenalty=10000
\begin{document}
"""


def latex_document(columns, header, rows, rules, before, after):
    """A .tex of prose, a tabular and prose, and its expected cells."""
    line = r"\hline" if rules else ""
    body = [" & ".join(header) + r" \\" + line]
    body += [" & ".join(row) + r" \\" for row in rows]
    source = LATEX_PREAMBLE + "%s\n\n\\begin{center}\n\\begin{tabular}{%s}\n%s\n%s\n%s\n\\end{tabular}\n" \
        "\\end{center}\n\n%s\n\\end{document}\n" % (before, columns, line, "\n".join(body), line, after)
    return source, [list(header)] + [list(row) for row in rows]


def documents():
    """name -> (source suffix, source text, expected rows of cells)."""
    cities_before = ("The capitals below are among the smaller ones of Europe. Their populations are those of "
                     "the city proper, not of the wider urban area around it.")
    cities_after = "Valletta is by far the smallest of them, a walled city on a peninsula of Malta."
    tools_before = ("A small workshop needs only a handful of hand tools to begin with. These four cover most "
                    "joinery a beginner will attempt.")
    tools_after = "Buy good steel for the plane and the saw; the hammer and gauge matter less."
    made = {
        "calc-borders": (".fods",) + calc_document(borders=True),
        "calc-plain": (".fods",) + calc_document(borders=False),
        "writer-wrapped": (".fodt",) + writer_table_document(),
        "writer-list": (".fodt",) + writer_list_document(),
        "latex-rules": (".tex",) + latex_document("|l|l|r|", CITIES_HEADER, CITIES, True, cities_before,
                                                  cities_after),
        "latex-plain": (".tex",) + latex_document("llr", CITIES_HEADER, CITIES, False, cities_before,
                                                  cities_after),
        "latex-para": (".tex",) + latex_document(r"l>{\raggedright\arraybackslash}p{3cm}r", TOOLS_HEADER, TOOLS,
                                                 True, tools_before, tools_after),
    }
    return made


def convert_office(soffice, sources, outdir, work):
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                    "--outdir", outdir, *sources], check=True, timeout=TOOL_TIMEOUT,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def convert_latex(pdflatex, source, outdir, work):
    subprocess.run([pdflatex, "-interaction=nonstopmode", "-halt-on-error", "-output-directory", work, source],
                   check=True, timeout=TOOL_TIMEOUT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    name = os.path.splitext(os.path.basename(source))[0] + ".pdf"
    shutil.move(os.path.join(work, name), os.path.join(outdir, name))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--soffice", default="soffice")
    parser.add_argument("--pdflatex", default="pdflatex")
    args = parser.parse_args(argv)
    sources_dir = os.path.join(args.outdir, "sources")
    os.makedirs(sources_dir, exist_ok=True)
    have = {".fods": shutil.which(args.soffice), ".fodt": shutil.which(args.soffice),
            ".tex": shutil.which(args.pdflatex)}
    if not have[".fods"]:
        print("note: %s is not installed (Debian packages libreoffice-calc, libreoffice-writer): "
              "no office documents" % args.soffice)
    if not have[".tex"]:
        print("note: %s is not installed (Debian package texlive-latex-base): no LaTeX documents" % args.pdflatex)

    made = documents()
    office, latex = [], []
    for name, (suffix, source, cells) in sorted(made.items()):
        if not have[suffix]:
            continue
        # A PDF of an earlier run must not stand in for one that fails now.
        stale = os.path.join(args.outdir, name + ".pdf")
        if os.path.exists(stale):
            os.remove(stale)
        path = os.path.join(sources_dir, name + suffix)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(source)
        (latex if suffix == ".tex" else office).append(path)

    failed = 0
    with tempfile.TemporaryDirectory(prefix="zarn-table-pdfs-") as work:
        try:
            if office:
                convert_office(have[".fods"], office, args.outdir, work)
        except (OSError, subprocess.SubprocessError) as error:
            print("failed: LibreOffice: %s" % error)
        for source in latex:
            try:
                convert_latex(have[".tex"], source, args.outdir, work)
            except (OSError, subprocess.SubprocessError) as error:
                print("failed: %s: %s" % (source, error))

    for name, (suffix, _, cells) in sorted(made.items()):
        if not have[suffix]:
            continue
        pdf = os.path.join(args.outdir, name + ".pdf")
        if not os.path.isfile(pdf):
            print("failed: %s: no PDF came out" % name)
            failed += 1
            continue
        with open(os.path.join(args.outdir, name + ".cells.json"), "w", encoding="utf-8") as stream:
            json.dump(cells, stream, ensure_ascii=False, indent=1)
            stream.write("\n")
        print("made   %s.pdf  (%d rows of cells)" % (name, len(cells)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

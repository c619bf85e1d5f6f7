#!/usr/bin/python3
"""Makes vector-heavy PDF pages for render_peers.py and render_compare.py.

  scatter.pdf        a matplotlib scatter of 100,000 markers
  calc_cells.pdf     a LibreOffice Calc sheet of 5,000 empty cells (250 rows
                     of 20 columns) with borders and alternating fills, at
                     its own scale over several pages, every cell drawn
                     under the page's clip

Needs python3-matplotlib, python3-openpyxl and LibreOffice; the pages are
not committed. Smaller vector pages (LibreOffice Draw lines and dashes, a
Calc sheet, a matplotlib plot) are the render fixtures of
app/tests/data/render, which these figures take beside them:

  /usr/bin/python3 bench/make_vector_pages.py build/vector-pages
  /usr/bin/python3 bench/render_peers.py build/vector-pages/*.pdf \
      app/tests/data/render/{draw_lines,plot_lines}.pdf

usage: make_vector_pages.py OUTPUT_DIR
"""
import os
import random
import subprocess
import sys
import tempfile

ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", TZ="UTC")
PROFILE = "file:///tmp/lo-profile-vector-pages"


def soffice_pdf(source, output):
    subprocess.run(["soffice", "-env:UserInstallation=" + PROFILE, "--headless", "--convert-to", "pdf", "--outdir",
                    output, source], env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_scatter(output):
    import matplotlib
    matplotlib.use("pdf")
    from matplotlib import pyplot

    generator = random.Random(7)
    figure, axes = pyplot.subplots(figsize=(8, 6))
    axes.scatter([generator.gauss(0, 1) for _ in range(100_000)], [generator.gauss(0, 1) for _ in range(100_000)],
                 s=2, alpha=0.5)
    figure.savefig(os.path.join(output, "scatter.pdf"))
    pyplot.close(figure)


def make_calc(output, work):
    import openpyxl
    from openpyxl.styles import Border, PatternFill, Side

    book = openpyxl.Workbook()
    sheet = book.active
    thin = Side(style="thin", color="404040")
    border = Border(left=thin, right=thin, top=thin, bottom=thin)
    fills = [PatternFill("solid", fgColor="DDEEFF"), PatternFill("solid", fgColor="FFF2CC")]
    for row in range(1, 251):
        for column in range(1, 21):
            # No values: the cells' text is not what this page measures.
            cell = sheet.cell(row=row, column=column)
            cell.border = border
            cell.fill = fills[(row + column) % 2]
    source = os.path.join(work, "calc_cells.xlsx")
    book.save(source)
    soffice_pdf(source, output)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = os.path.abspath(sys.argv[1])
    os.makedirs(output, exist_ok=True)
    make_scatter(output)
    with tempfile.TemporaryDirectory() as work:
        make_calc(output, work)


if __name__ == "__main__":
    main()

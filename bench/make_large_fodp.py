#!/usr/bin/env python3
"""Writes a large flat ODP presentation for the presentation benchmarks:
SLIDES slides (default 500), each with a title, five bullets and two notes
paragraphs, and a 3x3 table on every tenth slide. The words come from a
fixed list, so the same arguments give the same bytes. LibreOffice turns it
into the .pptx, .ppt and .odp inputs:

  python3 bench/make_large_fodp.py /tmp/large.fodp
  soffice --headless --convert-to pptx --outdir /tmp /tmp/large.fodp

usage: make_large_fodp.py OUT.fodp [SLIDES]
"""
import sys
from xml.sax.saxutils import escape

WORDS = ("harbour channel tide berth crane ferry cargo pilot beacon buoy "
         "quay hull keel anchor mooring dredge survey chart depth current").split()

NAMESPACES = " ".join('xmlns:%s="%s"' % pair for pair in (
    ("office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"),
    ("style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"),
    ("text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"),
    ("table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"),
    ("draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"),
    ("fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"),
    ("dc", "http://purl.org/dc/elements/1.1/"),
    ("presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"),
    ("svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"),
))

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:meta><dc:title>Large harbour deck</dc:title></office:meta>
<office:automatic-styles><style:style style:name="pr1" style:family="presentation"/><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout></office:automatic-styles>
<office:master-styles><draw:layer-set><draw:layer draw:name="layout"/><draw:layer draw:name="backgroundobjects"/></draw:layer-set><style:master-page style:name="Default" style:page-layout-name="PM1"><draw:frame draw:layer="backgroundobjects" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm" presentation:class="title" presentation:placeholder="true"><draw:text-box/></draw:frame><draw:frame draw:layer="backgroundobjects" svg:x="2cm" svg:y="4cm" svg:width="24cm" svg:height="6cm" presentation:class="outline" presentation:placeholder="true"><draw:text-box/></draw:frame><presentation:notes><draw:page-thumbnail draw:layer="backgroundobjects" svg:x="2cm" svg:y="2cm" svg:width="17cm" svg:height="12cm" presentation:class="page"/><draw:frame draw:layer="backgroundobjects" svg:x="2cm" svg:y="15cm" svg:width="24cm" svg:height="10cm" presentation:class="notes" presentation:placeholder="true"><draw:text-box/></draw:frame></presentation:notes></style:master-page></office:master-styles>
<office:body><office:presentation>
""" % NAMESPACES
TAIL = "</office:presentation></office:body></office:document>\n"


def phrase(seed, length):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(length))


def text_frame(kind, y, height, inner):
    return ('<draw:frame draw:layer="layout" presentation:style-name="pr1" presentation:class="%s" svg:x="2cm" svg:y="%scm" svg:width="24cm" svg:height="%scm">'
            "<draw:text-box>%s</draw:text-box></draw:frame>" % (kind, y, height, inner))


def table(index):
    rows = "".join("<table:table-row>%s</table:table-row>" % "".join(
        "<table:table-cell><text:p>t%d r%d c%d %s</text:p></table:table-cell>"
        % (index, row, column, WORDS[(row + column + index) % len(WORDS)]) for column in range(3))
        for row in range(3))
    return ('<draw:frame svg:x="2cm" svg:y="11cm" svg:width="24cm" svg:height="4cm"><table:table>'
            '<table:table-column/><table:table-column/><table:table-column/>%s</table:table></draw:frame>' % rows)


def slide(index):
    title = "<text:p>Slide %d: %s</text:p>" % (index + 1, escape(phrase(index, 3)))
    bullets = "<text:list>%s</text:list>" % "".join(
        "<text:list-item><text:p>%s</text:p></text:list-item>" % escape(phrase(index * 5 + b, 8)) for b in range(5))
    notes = "".join("<text:p>Note %d.%d %s</text:p>" % (index + 1, n + 1, escape(phrase(index + n, 12)))
                    for n in range(2))
    return ('<draw:page draw:name="page%d" draw:master-page-name="Default">%s%s%s'
            '<presentation:notes>%s</presentation:notes></draw:page>\n'
            % (index + 1, text_frame("title", 1, 3, title), text_frame("outline", 4, 6, bullets),
               table(index // 10) if index % 10 == 0 else "", text_frame("notes", 15, 10, notes)))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[-1])
    slides = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(HEAD)
        for index in range(slides):
            out.write(slide(index))
        out.write(TAIL)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the DOC reader's fixtures in this directory.

story.doc: LibreOffice's Word 97 export of a flat OpenDocument text with a
heading, a paragraph with bold and italic words in two fonts, a 2x2 table, a
paragraph after it, a footnote and a header, with title, subject and author
set in its properties.

features.doc: the same export of a richer text: headings of levels 1 and 2,
bold and italic words in two fonts and sizes, a hyperlink in the paragraph
right before a 2x2 table, a paragraph after the table, a footnote, an
endnote, a header and a footer, Greek and Japanese text beside Latin-1 text,
a euro sign, a soft hyphen and a non-breaking hyphen, with title, subject and
author set.

wide.doc: a paragraph, a table of two rows and 25 columns, a paragraph: the
rows' properties are too large for their page and sit in the Data stream.

textbox.doc: a paragraph and a text box anchored to it, whose text is a
story of its own.

structure.doc: what a reader must keep or leave out of a Word file: five
headings (three by heading style, one by a custom style with an outline
level, one by the paragraph's own outline level), a tracked deletion and a
tracked insertion, hidden text set on the run and by a character style, a
numbered list starting at 3 with a lettered sublist, a bulleted list with
a nested item, a hyperlink, and title, subject, authors, dates and
keywords in its properties.

Usage: make_fixtures.py [OUT_DIR [NAME...]]
OUT_DIR defaults to the script's own directory; NAMEs (story, features, wide, textbox, structure)
choose the files to write, all by default. Needs soffice (LibreOffice) on
the path. LibreOffice versions differ in the bytes they write, so regenerate
only the file whose source changed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

TITLE = "Quarterly notes"
SUBJECT = "DOC reader fixture"
AUTHOR = "Ada Lovelace"

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"')

STORY = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %(ns)s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:meta><dc:title>%(title)s</dc:title><dc:subject>%(subject)s</dc:subject>
<meta:initial-creator>%(author)s</meta:initial-creator><dc:creator>%(author)s</dc:creator></office:meta>
<office:font-face-decls>
<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
<style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'"/>
</office:font-face-decls>
<office:styles>
<style:style style:name="Standard" style:family="paragraph">
<style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style>
<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph"
 style:parent-style-name="Standard" style:default-outline-level="1">
<style:text-properties fo:font-size="18pt" fo:font-weight="bold"/></style:style>
</office:styles>
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text">
<style:text-properties fo:font-style="italic" style:font-name="Liberation Mono" fo:font-size="10pt"/></style:style>
<style:page-layout style:name="pm1"><style:header-style/></style:page-layout>
</office:automatic-styles>
<office:master-styles>
<style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p text:style-name="Standard">Running head</text:p></style:header>
</style:master-page>
</office:master-styles>
<office:body><office:text>
<text:h text:style-name="Heading_20_1" text:outline-level="1">Opening words</text:h>
<text:p text:style-name="Standard">Plain then <text:span text:style-name="T1">bold</text:span> and <text:span text:style-name="T2">italic</text:span> words.<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Standard">A footnote.</text:p></text:note-body></text:note></text:p>
<table:table table:name="Grid">
<table:table-column table:number-columns-repeated="2"/>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>North</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>South</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>East</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>West</text:p></table:table-cell>
</table:table-row>
</table:table>
<text:p text:style-name="Standard">After the table.</text:p>
</office:text></office:body></office:document>
""" % {"ns": NS, "title": TITLE, "subject": SUBJECT, "author": AUTHOR}


FEATURES_TITLE = "Field report"
FEATURES_SUBJECT = "Formatting, notes and scripts"
FEATURES_AUTHOR = "Grace Hopper"

FEATURES = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %(ns)s xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:meta><dc:title>%(title)s</dc:title><dc:subject>%(subject)s</dc:subject>
<meta:initial-creator>%(author)s</meta:initial-creator><dc:creator>%(author)s</dc:creator></office:meta>
<office:font-face-decls>
<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
<style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
<style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'"/>
</office:font-face-decls>
<office:styles>
<style:style style:name="Standard" style:family="paragraph">
<style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style>
<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph"
 style:parent-style-name="Standard" style:default-outline-level="1">
<style:text-properties fo:font-size="18pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph"
 style:parent-style-name="Standard" style:default-outline-level="2">
<style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style>
</office:styles>
<office:automatic-styles>
<style:style style:name="T1" style:family="text">
<style:text-properties fo:font-weight="bold" style:font-name="Liberation Sans" fo:font-size="14pt"/></style:style>
<style:style style:name="T2" style:family="text">
<style:text-properties fo:font-style="italic" style:font-name="Liberation Mono" fo:font-size="9pt"/></style:style>
<style:page-layout style:name="pm1"><style:header-style/><style:footer-style/></style:page-layout>
</office:automatic-styles>
<office:master-styles>
<style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p text:style-name="Standard">Report header</text:p></style:header>
<style:footer><text:p text:style-name="Standard">Report footer</text:p></style:footer>
</style:master-page>
</office:master-styles>
<office:body><office:text>
<text:h text:style-name="Heading_20_1" text:outline-level="1">Survey results</text:h>
<text:p text:style-name="Standard">Plain words, <text:span text:style-name="T1">bold sans words</text:span> and <text:span text:style-name="T2">italic mono words</text:span> together.<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Standard">Counted by hand.</text:p></text:note-body></text:note></text:p>
<text:h text:style-name="Heading_20_2" text:outline-level="2">Scripts</text:h>
<text:p text:style-name="Standard">Greek Καλημέρα κόσμε, Japanese 日本語のテキスト, French café naïve, price 5 € each.</text:p>
<text:p text:style-name="Standard">Hyphens: co\u00adoperate and well\u2011known.</text:p>
<text:h text:style-name="Heading_20_2" text:outline-level="2">Grid</text:h>
<text:p text:style-name="Standard">See the <text:a xlink:type="simple" xlink:href="https://example.com/grid">grid page</text:a> first.</text:p>
<table:table table:name="Grid">
<table:table-column table:number-columns-repeated="2"/>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>Alpha</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Beta</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>Gamma</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Delta</text:p></table:table-cell>
</table:table-row>
</table:table>
<text:p text:style-name="Standard">Below the grid.<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p text:style-name="Standard">Closing remark.</text:p></text:note-body></text:note></text:p>
</office:text></office:body></office:document>
""" % {"ns": NS, "title": FEATURES_TITLE, "subject": FEATURES_SUBJECT, "author": FEATURES_AUTHOR}

# A table too wide for its row's properties to fit in their page: Word
# keeps them in the Data stream.
WIDE_COLUMNS = 25
WIDE = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %(ns)s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>Before the wide table.</text:p>
<table:table table:name="Wide">
<table:table-column table:number-columns-repeated="%(columns)d"/>
%(rows)s
</table:table>
<text:p>After the wide table.</text:p>
</office:text></office:body></office:document>
""" % {"ns": NS, "columns": WIDE_COLUMNS,
       "rows": "\n".join("<table:table-row>%s</table:table-row>" % "".join(
           "<table:table-cell><text:p>r%dc%d</text:p></table:table-cell>" % (r, c) for c in range(WIDE_COLUMNS))
           for r in range(2))}

# Text in a text box anchored to the body's only paragraph.
TEXT_BOX = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %(ns)s xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>Body words.<draw:frame draw:name="Box" text:anchor-type="paragraph" svg:width="6cm" svg:height="2cm"
 svg:x="1cm" svg:y="1cm"><draw:text-box><text:p>Boxed words.</text:p></draw:text-box></draw:frame></text:p>
</office:text></office:body></office:document>
""" % {"ns": NS}

STRUCTURE = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %(ns)s xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:meta><dc:title>Structure</dc:title><dc:subject>Lists and headings</dc:subject>
<meta:initial-creator>Ada Lovelace</meta:initial-creator><dc:creator>Grace Hopper</dc:creator>
<meta:creation-date>2021-03-04T05:06:07</meta:creation-date><dc:date>2022-08-09T10:11:12</dc:date>
<meta:keyword>lists</meta:keyword><meta:keyword>headings</meta:keyword></office:meta>
<office:styles>
<style:style style:name="Standard" style:family="paragraph"/>
<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard"/>
<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="1"/>
<style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="2"/>
<style:style style:name="Heading_20_3" style:display-name="Heading 3" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="3"/>
<style:style style:name="Chapter" style:family="paragraph" style:parent-style-name="Standard" style:default-outline-level="1"/>
<style:style style:name="Hidden" style:family="text"><style:text-properties text:display="none"/></style:style>
<text:list-style style:name="Numbers">
<text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="." text:start-value="3"/>
<text:list-level-style-number text:level="2" style:num-format="a" style:num-suffix=")"/>
</text:list-style>
<text:list-style style:name="Bullets">
<text:list-level-style-bullet text:level="1" text:bullet-char="•"/>
<text:list-level-style-bullet text:level="2" text:bullet-char="◦"/>
</text:list-style>
</office:styles>
<office:automatic-styles>
<style:style style:name="H" style:family="text"><style:text-properties text:display="none"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:tracked-changes text:track-changes="true">
<text:changed-region text:id="ct1"><text:deletion><office:change-info><dc:creator>Ann</dc:creator><dc:date>2024-01-01T00:00:00</dc:date></office:change-info><text:p>DELETED</text:p></text:deletion></text:changed-region>
<text:changed-region text:id="ct2"><text:insertion><office:change-info><dc:creator>Ann</dc:creator><dc:date>2024-01-01T00:00:00</dc:date></office:change-info></text:insertion></text:changed-region>
</text:tracked-changes>
<text:h text:style-name="Heading_20_1" text:outline-level="1">First heading</text:h>
<text:p text:style-name="Standard">Kept words <text:change text:change-id="ct1"/>then <text:change-start text:change-id="ct2"/>INSERTED<text:change-end text:change-id="ct2"/> text.</text:p>
<text:p text:style-name="Standard">Visible <text:span text:style-name="H">HIDDEN</text:span>words and <text:span text:style-name="Hidden">CONCEALED</text:span>more.</text:p>
<text:h text:style-name="Heading_20_2" text:outline-level="2">Second heading</text:h>
<text:list text:style-name="Numbers">
<text:list-item><text:p>One</text:p>
<text:list><text:list-item><text:p>One a</text:p></text:list-item><text:list-item><text:p>One b</text:p></text:list-item></text:list>
</text:list-item>
<text:list-item><text:p>Two</text:p></text:list-item>
</text:list>
<text:h text:style-name="Heading_20_3" text:outline-level="3">Third heading</text:h>
<text:list text:style-name="Bullets">
<text:list-item><text:p>Dot</text:p>
<text:list><text:list-item><text:p>Inner dot</text:p></text:list-item></text:list>
</text:list-item>
<text:list-item><text:p>Last dot</text:p></text:list-item>
</text:list>
<text:h text:style-name="Chapter" text:outline-level="1">Chapter heading</text:h>
<text:p text:style-name="Standard">See <text:a xlink:type="simple" xlink:href="https://example.com/guide">the guide</text:a> now.</text:p>
<text:h text:style-name="Standard" text:outline-level="2">Outline heading</text:h>
<text:p text:style-name="Standard">The end.</text:p>
</office:text></office:body></office:document>
""" % {"ns": NS}

SOURCES = {"story": STORY, "features": FEATURES, "wide": WIDE, "textbox": TEXT_BOX, "structure": STRUCTURE}


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
    names = sys.argv[2:] or list(SOURCES)
    unknown = [name for name in names if name not in SOURCES]
    if unknown:
        sys.exit("unknown fixture: " + ", ".join(unknown))
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice (LibreOffice) is not on the path")
    with tempfile.TemporaryDirectory() as work:
        profile = "file://" + os.path.join(work, "profile")
        for name in names:
            source = os.path.join(work, name + ".fodt")
            with open(source, "w", encoding="utf-8") as f:
                f.write(SOURCES[name])
            subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                            "doc:MS Word 97", "--outdir", out, source], check=True, stdout=subprocess.DEVNULL)
            if not os.path.exists(os.path.join(out, name + ".doc")):
                sys.exit("soffice wrote no %s.doc" % name)


if __name__ == "__main__":
    main()

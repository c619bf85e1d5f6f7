#!/usr/bin/python3
"""Makes a long text document for the speed figures of drawing text.

  text_pages.fodt    fifty US letter pages of paragraphs in Liberation Serif
                     with bold, italic and bold italic words, each page
                     starting on a page break (generated, deterministic)
  text_pages.pdf     its LibreOffice export: TrueType subsets, embedded

Needs LibreOffice; the pages are not committed. The small text pages of
app/tests/data/render_text are the fixtures the drawing is checked on:

  /usr/bin/python3 bench/make_text_pages.py build/text-pages
  /usr/bin/python3 bench/render_peers.py build/text-pages/text_pages.pdf

usage: make_text_pages.py OUTPUT_DIR
"""
import os
import random
import subprocess
import sys
import tempfile

ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", TZ="UTC")
PROFILE = "file:///tmp/lo-profile-text-pages"
PAGES = 50
# Five paragraphs of about 70 words fill well under a letter page at 11
# points, so each break starts exactly one page.
PARAGRAPHS_PER_PAGE = 5
WORDS_PER_PARAGRAPH = 70

WORDS = ("the of and to in is that for it as with was on be by this are from at or an which have not but "
         "they had one all their there been were we when more can some into her two time would only other "
         "page glyph outline curve stroke font width height line column margin paragraph figure number "
         "table value point pixel colour border shadow render document section chapter measure").split()

DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
</office:font-face-decls>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in"
 fo:margin-top="1in" fo:margin-bottom="1in" fo:margin-left="1in" fo:margin-right="1in"/></style:page-layout>
<style:style style:name="body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.08in"
 fo:text-align="justify"/><style:text-properties style:font-name="Liberation Serif" fo:font-size="11pt"/></style:style>
<style:style style:name="first" style:family="paragraph" style:parent-style-name="body"><style:paragraph-properties
 fo:break-before="page"/></style:style>
<style:style style:name="b" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="i" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="bi" style:family="text"><style:text-properties fo:font-weight="bold"
 fo:font-style="italic"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:text>
{paragraphs}
</office:text></office:body></office:document>
"""


def paragraph(generator, style):
    words = []
    for index in range(WORDS_PER_PARAGRAPH):
        word = generator.choice(WORDS)
        if index == 0:
            word = word.capitalize()
        emphasis = generator.random()
        if emphasis < 0.05:
            word = f'<text:span text:style-name="b">{word}</text:span>'
        elif emphasis < 0.10:
            word = f'<text:span text:style-name="i">{word}</text:span>'
        elif emphasis < 0.12:
            word = f'<text:span text:style-name="bi">{word}</text:span>'
        words.append(word)
    return f'<text:p text:style-name="{style}">{" ".join(words)}.</text:p>'


def document():
    generator = random.Random(38)
    paragraphs = []
    for page in range(PAGES):
        for index in range(PARAGRAPHS_PER_PAGE):
            style = "first" if index == 0 and page > 0 else "body"
            paragraphs.append(paragraph(generator, style))
    return DOCUMENT.format(paragraphs="\n".join(paragraphs))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = os.path.abspath(sys.argv[1])
    os.makedirs(output, exist_ok=True)
    source = os.path.join(output, "text_pages.fodt")
    with open(source, "w", encoding="utf-8") as out:
        out.write(document())
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["soffice", "-env:UserInstallation=" + PROFILE, "--headless", "--convert-to", "pdf", "--outdir",
                        output, source], cwd=work, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()

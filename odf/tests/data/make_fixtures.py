#!/usr/bin/python3
"""Writes the OpenDocument fixtures of this directory (README.md lists them
and what the reader should give for each).

Needs soffice (Writer, Calc, Impress) and pandoc, so it is run by hand,
never in CI:

    /usr/bin/python3 odf/tests/data/make_fixtures.py

Four makers:
- LibreOffice from flat sources written here (libreoffice.odt, .ods, .odp);
- pandoc from Markdown written here (pandoc.odt);
- LibreOffice from three of its own templates (template_*.od?), with big
  media dropped so each stays small; the business card keeps its logo;
- the real files above rewritten with zipfile, the hostile ones:
  cells_budget.ods, slides_10001.odp, styles_50001.odt, zip_bomb.odt and
  kind_mismatch.odt.

Beside them, reference/ holds second opinions for the agreement checks:
LibreOffice's CSV of every sheet of every ODS and pandoc's plain text of
every ODT.

Every archive is repacked with fixed entry times and the mimetype entry
first and stored. Every part of a hostile file except the bomb's content
stays within the ZIP layer's 100:1 ratio, which the script checks, so each
file reaches the fault it was made for.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "reference")
TEMPLATES = "/usr/lib/libreoffice/share/template/common"
# (template path under TEMPLATES, fixture name, target extension)
TEMPLATE_FIXTURES = (("offimisc/Businesscard-with-logo.ott", "template_businesscard", "odt"),
                     ("presnt/Inspiration.otp", "template_inspiration", "odp"),
                     ("wizard/styles/diner.ots", "template_diner", "ods"))
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
MAX_RATIO = 100
MAX_FIXTURE_BYTES = 60 * 1024
BOMB_PADDING = 30 * 1024 * 1024
CSV_OUT = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"

MEDIA_TYPES = {
    "odt": "application/vnd.oasis.opendocument.text",
    "ods": "application/vnd.oasis.opendocument.spreadsheet",
    "odp": "application/vnd.oasis.opendocument.presentation",
}

NAMESPACES = " ".join('xmlns:%s="%s"' % pair for pair in (
    ("office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"),
    ("style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"),
    ("text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"),
    ("table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"),
    ("draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"),
    ("fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"),
    ("xlink", "http://www.w3.org/1999/xlink"),
    ("dc", "http://purl.org/dc/elements/1.1/"),
    ("meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"),
    ("number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"),
    ("presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"),
    ("svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"),
))


# ------------------------------------------------------------ packages

def read_zip(path):
    with zipfile.ZipFile(path) as archive:
        return [(info.filename, archive.read(info)) for info in archive.infolist()]


def write_zip(path, entries, level=9):
    """Writes (name, bytes) pairs with fixed times: mimetype stored and
    first, as a package must have it, the rest deflated."""
    entries = sorted(entries, key=lambda entry: entry[0] != "mimetype")
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compresslevel=level)


def repack(source, target, replace=None, drop=()):
    """Copies an archive with the parts in `replace` given new bytes and the
    parts named in `drop` left out."""
    replace = dict(replace or {})
    entries = []
    for name, data in read_zip(source):
        if name in drop:
            continue
        entries.append((name, replace.pop(name, data)))
    if replace:
        sys.exit("%s: no parts named %s" % (source, sorted(replace)))
    write_zip(target, entries)
    return target


def part(path, name):
    with zipfile.ZipFile(path) as archive:
        return archive.read(name).decode()


def worst_ratio(path, skip=()):
    with zipfile.ZipFile(path) as archive:
        return max(info.file_size / max(info.compress_size, 1)
                   for info in archive.infolist() if info.filename not in skip)


def soffice(work, *arguments):
    profile = "file:///tmp/lo-fixtures-profile"
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", *arguments], cwd=work,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def convert(work, source, extension):
    """LibreOffice's conversion of `source` (in `work`) to `extension`; the
    path of the result."""
    soffice(work, "--convert-to", extension, source)
    result = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + "." + extension)
    if not os.path.exists(result):
        sys.exit("soffice did not write " + result)
    return result


def settle(made, name, extension, drop=()):
    """Repacks a file a tool made into this directory as NAME.EXTENSION,
    without the thumbnail (nothing reads it) and the parts in `drop`, which
    leave the manifest too."""
    names = [entry for entry, _ in read_zip(made)]
    drop = set(drop) | {entry for entry in names if entry.startswith("Thumbnails/")}
    manifest = part(made, "META-INF/manifest.xml")
    for entry in drop:
        manifest = re.sub(r'\s*<manifest:file-entry manifest:full-path="%s"[^>]*/>' % re.escape(entry), "",
                          manifest)
    target = os.path.join(HERE, name + "." + extension)
    return repack(made, target, {"META-INF/manifest.xml": manifest.encode()}, drop=drop)


def contains(path, member, *needles):
    """Stops the script when LibreOffice did not keep what a fixture is
    meant to show."""
    text = part(path, member)
    missing = [needle for needle in needles if needle not in text]
    if missing:
        sys.exit("%s %s lacks %s" % (os.path.basename(path), member, missing))


# ------------------------------------------------------------ flat sources

ODT_SOURCE = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:meta><dc:title>Fixture text</dc:title><dc:creator>Fixture Maker</dc:creator><meta:keyword>odt</meta:keyword><meta:keyword>fixture</meta:keyword></office:meta>
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:h text:outline-level="1">Fixture Heading</text:h>
<text:p>Plain start, <text:span text:style-name="T1">bold words</text:span> and a <text:a xlink:type="simple" xlink:href="https://example.org/odt">project site</text:a> link.<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Footnote text here.</text:p></text:note-body></text:note> After the footnote.<text:note text:id="edn1" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p>Endnote text here.</text:p></text:note-body></text:note></text:p>
<text:h text:outline-level="2">Lists and tables</text:h>
<text:list>
<text:list-item><text:p>Outer one</text:p>
<text:list><text:list-item><text:p>Inner one</text:p></text:list-item><text:list-item><text:p>Inner two</text:p></text:list-item></text:list>
</text:list-item>
<text:list-item><text:p>Outer two</text:p></text:list-item>
</text:list>
<table:table table:name="Grid">
<table:table-column table:number-columns-repeated="3"/>
<table:table-row><table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>Wide cell</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="string"><text:p>Top right</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Left</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="string"><text:p>Right<text:s text:c="3"/>cell</text:p></table:table-cell></table:table-row>
</table:table>
<text:table-of-content text:name="Contents">
<text:table-of-content-source text:outline-level="2"><text:index-title-template>Contents</text:index-title-template></text:table-of-content-source>
<text:index-body><text:index-title text:name="Contents_Head"><text:p>Contents</text:p></text:index-title><text:p>Fixture Heading 1</text:p><text:p>Lists and tables 1</text:p></text:index-body>
</text:table-of-content>
<text:p>two<text:s text:c="2"/>spaces, a<text:tab/>tab and a<text:line-break/>line break.</text:p>
</office:text></office:body></office:document>
""" % NAMESPACES

ODS_SOURCE = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:meta><dc:title>Fixture sheets</dc:title></office:meta>
<office:automatic-styles>
<style:style style:name="ta1" style:family="table"><style:table-properties table:display="true"/></style:style>
<style:style style:name="ta2" style:family="table"><style:table-properties table:display="false"/></style:style>
<number:percentage-style style:name="N1"><number:number number:decimal-places="1" number:min-integer-digits="1"/><number:text>%%</number:text></number:percentage-style>
<number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:time-style style:name="N3"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Values" table:style-name="ta1">
<table:table-column table:number-columns-repeated="5"/>
<table:table-row><table:table-cell office:value-type="string"><text:p>Float</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Percent</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Date</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Time</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Boolean</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="3.5"><text:p>3.5</text:p></table:table-cell><table:table-cell table:style-name="ce1" office:value-type="percentage" office:value="0.125"><text:p>12.5%%</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2024-01-31"><text:p>2024-01-31</text:p></table:table-cell><table:table-cell table:style-name="ce3" office:value-type="time" office:time-value="PT12H30M00S"><text:p>12:30</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="3" office:value-type="string"><text:p>rep</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>FALSE</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string"><text:p>twice</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="-42"><text:p>-42</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2" office:value-type="string"><text:p>Span block</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="string"><text:p>beside</text:p></table:table-cell></table:table-row>
<table:table-row><table:covered-table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="string"><text:p>under</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="string"><text:p>in C</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p><text:a xlink:href="https://example.org/ods">link</text:a><text:s/>B</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>two<text:s text:c="2"/>spaces</text:p><text:p>second line</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Empty" table:style-name="ta1"><table:table-column/><table:table-row><table:table-cell/></table:table-row></table:table>
<table:table table:name="Hidden" table:style-name="ta2"><table:table-column/><table:table-row><table:table-cell office:value-type="string"><text:p>hidden text</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
""" % NAMESPACES

# LibreOffice writes presentation frames as placeholders only when they
# carry a presentation style of an automatic style of that family, and the
# master page holds the placeholders they stand for.
ODP_SOURCE = """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:meta><dc:title>Fixture deck</dc:title><meta:initial-creator>Fixture Maker</meta:initial-creator></office:meta>
<office:automatic-styles><style:style style:name="pr1" style:family="presentation"/><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout></office:automatic-styles>
<office:master-styles><draw:layer-set><draw:layer draw:name="layout"/><draw:layer draw:name="backgroundobjects"/></draw:layer-set><style:master-page style:name="Default" style:page-layout-name="PM1"><draw:frame draw:layer="backgroundobjects" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm" presentation:class="title" presentation:placeholder="true"><draw:text-box/></draw:frame><draw:frame draw:layer="backgroundobjects" svg:x="2cm" svg:y="4cm" svg:width="24cm" svg:height="6cm" presentation:class="outline" presentation:placeholder="true"><draw:text-box/></draw:frame><presentation:notes><draw:page-thumbnail draw:layer="backgroundobjects" svg:x="2cm" svg:y="2cm" svg:width="17cm" svg:height="12cm" presentation:class="page"/><draw:frame draw:layer="backgroundobjects" svg:x="2cm" svg:y="15cm" svg:width="24cm" svg:height="10cm" presentation:class="notes" presentation:placeholder="true"><draw:text-box/></draw:frame></presentation:notes></style:master-page></office:master-styles>
<office:body><office:presentation>
<draw:page draw:name="page1" draw:master-page-name="Default">%s%s<presentation:notes>%s</presentation:notes></draw:page>
<draw:page draw:name="page2" draw:master-page-name="Default">%s%s<presentation:notes>%s</presentation:notes></draw:page>
</office:presentation></office:body></office:document>
"""


def frame(kind, y, height, inner):
    return ('<draw:frame draw:layer="layout" presentation:style-name="pr1" presentation:class="%s" svg:x="2cm" '
            'svg:y="%scm" svg:width="24cm" svg:height="%scm"><draw:text-box>%s</draw:text-box></draw:frame>'
            % (kind, y, height, inner))


def odp_source():
    return ODP_SOURCE % (
        NAMESPACES,
        frame("title", 1, 3, "<text:p>Deck Title</text:p>"),
        frame("subtitle", 5, 3, "<text:p>Deck subtitle</text:p>"),
        frame("notes", 15, 10, "<text:p>Speaker note one</text:p><text:p>Speaker note two</text:p>"),
        frame("title", 1, 3, "<text:p>Second Slide</text:p>"),
        frame("outline", 4, 6,
              "<text:list><text:list-item><text:p>First point</text:p></text:list-item>"
              '<text:list-item><text:p>See <text:a xlink:href="https://example.org/odp">link</text:a>'
              "<text:s/>B here</text:p></text:list-item>"
              "<text:list-item><text:p>Line one<text:line-break/>line two</text:p></text:list-item></text:list>"),
        frame("notes", 15, 10, "<text:p>Second note</text:p>"))


PANDOC_SOURCE = """---
title: Pandoc fixture
author: Fixture Maker
---

# First heading

Some *emphasised* and **strong** words with a note.[^1]

## Second heading

- apple
- banana
    - nested berry
- cherry

| Name | Count |
|------|------:|
| ant  | 3     |
| bee  | 12    |

[^1]: The footnote body.
"""


# ------------------------------------------------------------ real files

def make_libreoffice(work):
    made = {}
    for name, source, extension in (("libreoffice", ODT_SOURCE, "odt"), ("libreoffice", ODS_SOURCE, "ods"),
                                    ("libreoffice", odp_source(), "odp")):
        flat = os.path.join(work, "%s.f%s" % (name, extension))
        with open(flat, "w", encoding="utf-8") as f:
            f.write(source)
        made[extension] = settle(convert(work, os.path.basename(flat), extension), name, extension)
    contains(made["odt"], "content.xml", "text:table-of-content", 'text:note-class="endnote"',
             '<text:s text:c="2"/>', "two <text:s/>spaces", "<text:tab/>", "<text:line-break/>", "table:covered-table-cell",
             "text:list-item", "Fixture Heading")
    contains(made["ods"], "content.xml", 'office:value-type="percentage"', 'office:value-type="date"',
             'office:value-type="time"', 'office:value-type="boolean"', 'table:number-columns-repeated="3"',
             "table:number-columns-spanned", "table:covered-table-cell", "in C", "link</text:a> B",
             "two  spaces")
    contains(made["odp"], "content.xml", 'presentation:class="title"', 'presentation:class="subtitle"',
             'presentation:class="outline"', 'presentation:class="notes"', "<text:s/>", "<text:line-break/>")
    return made


def make_pandoc(work):
    source = os.path.join(work, "pandoc.md")
    with open(source, "w", encoding="utf-8") as f:
        f.write(PANDOC_SOURCE)
    made = os.path.join(work, "pandoc.odt")
    subprocess.run(["pandoc", "-o", made, source], check=True)
    with open(os.path.join(HERE, "pandoc_source.md"), "w", encoding="utf-8") as f:
        f.write(PANDOC_SOURCE)
    return settle(made, "pandoc", "odt")


def make_templates(work):
    made = []
    for template, name, extension in TEMPLATE_FIXTURES:
        source = os.path.join(work, name + "." + os.path.basename(template).rsplit(".", 1)[1])
        shutil.copy(os.path.join(TEMPLATES, template), source)
        result = convert(work, os.path.basename(source), extension)
        # Media beyond the first picture only make the file bigger.
        pictures = sorted(entry for entry, _ in read_zip(result)
                          if entry.startswith(("Pictures/", "media/")) and not entry.endswith("/"))
        target = settle(result, name, extension, drop=pictures[1:])
        if os.path.getsize(target) > MAX_FIXTURE_BYTES:
            sys.exit("%s is %d bytes" % (target, os.path.getsize(target)))
        made.append(target)
    return made


# ------------------------------------------------------------ hostile files

def content_document(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content %s office:version="1.3">'
            "%s</office:document-content>" % (NAMESPACES, body)).encode()


def make_repeats(base):
    """LibreOffice's spreadsheet with the two equal rows folded into one
    repeated row and its cell spaces written as `text:s`, the way other
    producers (and LibreOffice's other applications) write them."""
    content = part(base, "content.xml")
    row = re.search(r"<table:table-row[^>]*>(?:(?!</table:table-row>).)*>twice<.*?</table:table-row>", content).group(0)
    if content.count(row) != 2:
        sys.exit("libreoffice.ods: the repeated row is not written twice")
    folded = row.replace("<table:table-row ", '<table:table-row table:number-rows-repeated="2" ', 1)
    content = content.replace(row + row, folded)
    for plain, spaced in (("link</text:a> B", "link</text:a><text:s/>B"),
                          ("two  spaces", 'two<text:s text:c="2"/>spaces')):
        if plain not in content:
            sys.exit("libreoffice.ods lacks " + plain)
        content = content.replace(plain, spaced)
    return repack(base, os.path.join(HERE, "repeats.ods"), {"content.xml": content.encode()})


def make_cells_budget(base):
    """Sheets of 1,048,576 rows by 16,384 text cells each: some hundred
    bytes that ask for 17 billion cells per sheet."""
    sheet = ('<table:table table:name="S%d"><table:table-row table:number-rows-repeated="1048576">'
             '<table:table-cell table:number-columns-repeated="16384" office:value-type="string">'
             "<text:p>x</text:p></table:table-cell></table:table-row></table:table>")
    body = "<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>" % "".join(
        sheet % index for index in range(1, 9))
    return repack(base, os.path.join(HERE, "cells_budget.ods"), {"content.xml": content_document(body)})


def make_slides(base):
    """10,001 slides, each with a title frame numbered after it."""
    pages = "".join('<draw:page draw:name="p%d"><draw:frame presentation:class="title"><draw:text-box>'
                    "<text:p>Slide %d</text:p></draw:text-box></draw:frame></draw:page>" % (index, index)
                    for index in range(1, 10002))
    body = "<office:body><office:presentation>%s</office:presentation></office:body>" % pages
    return repack(base, os.path.join(HERE, "slides_10001.odp"), {"content.xml": content_document(body)})


def make_styles(base):
    """50,001 automatic paragraph styles ahead of a body of two paragraphs."""
    styles = "".join('<style:style style:name="S%d" style:family="paragraph"/>' % index
                     for index in range(1, 50002))
    body = ('<office:automatic-styles>%s</office:automatic-styles><office:body><office:text>'
            '<text:p text:style-name="S1">First styled paragraph</text:p>'
            '<text:p text:style-name="S50001">Paragraph of the last style</text:p>'
            "</office:text></office:body>" % styles)
    return repack(base, os.path.join(HERE, "styles_50001.odt"), {"content.xml": content_document(body)})


def make_bomb(base):
    """A content.xml of 30 MiB of blanks inside the body: it deflates far past
    the ZIP layer's ratio."""
    body = ("<office:body><office:text><text:p>Bomb start</text:p>%s<text:p>Bomb end</text:p>"
            "</office:text></office:body>" % (" " * BOMB_PADDING))
    return repack(base, os.path.join(HERE, "zip_bomb.odt"), {"content.xml": content_document(body)})


def make_mismatch(odt, ods):
    """The text document's package with the spreadsheet's content.xml: the
    mimetype and manifest say ODT, the body is a spreadsheet."""
    return repack(odt, os.path.join(HERE, "kind_mismatch.odt"), {"content.xml": part(ods, "content.xml").encode()})


# ------------------------------------------------------------ references

def make_references(work, files):
    if os.path.isdir(REFERENCE):
        shutil.rmtree(REFERENCE)
    os.makedirs(REFERENCE)
    for path in files:
        name, extension = os.path.splitext(os.path.basename(path))
        if extension == ".ods":
            # One CSV per sheet, named NAME-SHEET.csv.
            copy = os.path.join(work, name + ".ods")
            shutil.copy(path, copy)
            soffice(work, "--convert-to", CSV_OUT, "--outdir", REFERENCE, os.path.basename(copy))
        elif extension == ".odt":
            text = subprocess.run(["pandoc", "-f", "odt", "-t", "plain", path], check=True,
                                  capture_output=True).stdout
            with open(os.path.join(REFERENCE, name + ".txt"), "wb") as f:
                f.write(text)


def main():
    work = tempfile.mkdtemp(prefix="odf-fixtures-")
    try:
        made = make_libreoffice(work)
        pandoc = make_pandoc(work)
        templates = make_templates(work)
        repeats = make_repeats(made["ods"])
        hostile = [make_cells_budget(made["ods"]), make_slides(made["odp"]), make_styles(made["odt"]),
                   make_bomb(made["odt"]), make_mismatch(made["odt"], made["ods"])]
        for path in hostile:
            skip = ("content.xml",) if path.endswith("zip_bomb.odt") else ()
            if worst_ratio(path, skip) >= MAX_RATIO:
                sys.exit("%s has a part past %d:1" % (path, MAX_RATIO))
        if worst_ratio(os.path.join(HERE, "zip_bomb.odt")) < MAX_RATIO * 2:
            sys.exit("zip_bomb.odt does not pass the ratio")
        make_references(work, [made["odt"], made["ods"], repeats, pandoc] + templates)
    finally:
        shutil.rmtree(work)
    for path in sorted(glob.glob(os.path.join(HERE, "*.od?"))):
        print("%-28s %7d bytes" % (os.path.basename(path), os.path.getsize(path)))


if __name__ == "__main__":
    main()

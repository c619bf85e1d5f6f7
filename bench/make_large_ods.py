#!/usr/bin/env python3
"""Writes a large spreadsheet for the ODS reading benchmark, laid out the way
office suites write one: the mimetype stored first, a manifest, styles,
meta and settings parts, and a content part with automatic cell and number
styles, column records and typed cells (float, string, date, boolean,
percentage) holding their stored values, a formula on a computed column and
the shown text in <text:p>. One sheet of CELLS cells in 10 columns (the
columns of make_large_xlsx.py) and a small second sheet.
Usage: make_large_ods.py OUT.ods [CELLS]   (standard library only)"""
import datetime
import sys
import zipfile

WORDS = ("north south east west quarterly revenue margin forecast budget "
         "actual variance region product channel customer segment").split()

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:0.1" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
      'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" '
      'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
      'office:version="1.3"')

MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""

STYLES = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-styles %s>'
          '<office:styles><style:default-style style:family="table-cell">'
          '<style:text-properties style:font-name="Liberation Sans"/></style:default-style>'
          '<style:style style:name="Default" style:family="table-cell"/></office:styles>'
          '<office:automatic-styles/><office:master-styles/></office:document-styles>\n' % NS)

META = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-meta %s><office:meta>'
        '<meta:creation-date>2024-03-01T10:00:00</meta:creation-date>'
        '<meta:document-statistic meta:table-count="2" meta:cell-count="%%d"/>'
        '</office:meta></office:document-meta>\n' % NS)

SETTINGS = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-settings %s><office:settings>'
            '<config:config-item-set config:name="ooo:view-settings">'
            '<config:config-item config:name="VisibleAreaTop" config:type="int">0</config:config-item>'
            '</config:config-item-set></office:settings></office:document-settings>\n' % NS)

AUTOMATIC_STYLES = (
    '<office:automatic-styles>'
    '<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="0.889in"/></style:style>'
    '<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="0.178in"/></style:style>'
    '<style:style style:name="ta1" style:family="table" style:master-page-name="Default"><style:table-properties table:display="true"/></style:style>'
    '<number:date-style style:name="N37" number:automatic-order="true"><number:month number:style="long"/>'
    '<number:text>/</number:text><number:day number:style="long"/><number:text>/</number:text><number:year/></number:date-style>'
    '<number:percentage-style style:name="N11"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>'
    '<number:text>%</number:text></number:percentage-style>'
    '<number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>'
    '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N37"/>'
    '<style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N11"/>'
    '<style:style style:name="ce3" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N2"/>'
    '</office:automatic-styles>')


def shown_number(value):
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


def float_cell(value, style="", formula=""):
    shown = "%.2f" % value if style else shown_number(value)
    return ('<table:table-cell%s%s office:value-type="float" office:value="%s" calcext:value-type="float">'
            '<text:p>%s</text:p></table:table-cell>' % (
                ' table:style-name="%s"' % style if style else "",
                ' table:formula="%s"' % formula if formula else "", shown_number(value), shown))


def string_cell(text):
    return ('<table:table-cell office:value-type="string" calcext:value-type="string">'
            '<text:p>%s</text:p></table:table-cell>' % text)


def data_row(row, start):
    sheet_row = row + 1
    units = (row * 37) % 1000
    price = round(((row * 13) % 500) / 7.0, 2)
    day = start + datetime.timedelta(days=row % 1500)
    ratio = (row % 97) / 97.0
    flag = row % 3 == 0
    return ''.join([
        '<table:table-row table:style-name="ro1">',
        float_cell(row),
        string_cell(WORDS[row % 4]),
        string_cell("%s %s" % (WORDS[4 + row % 7], WORDS[(row * 3) % len(WORDS)])),
        float_cell(units),
        float_cell(price),
        float_cell(round(units * price, 2), "ce3", "of:=[.D%d]*[.E%d]" % (sheet_row, sheet_row)),
        '<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="%s" '
        'calcext:value-type="date"><text:p>%02d/%02d/%04d</text:p></table:table-cell>' % (
            day.isoformat(), day.month, day.day, day.year),
        string_cell("row %d of the generated sheet" % row),
        '<table:table-cell table:style-name="ce2" office:value-type="percentage" office:value="%r" '
        'calcext:value-type="percentage"><text:p>%.2f%%</text:p></table:table-cell>' % (ratio, ratio * 100),
        '<table:table-cell office:value-type="boolean" office:boolean-value="%s" calcext:value-type="boolean">'
        '<text:p>%s</text:p></table:table-cell>' % ("true" if flag else "false", "TRUE" if flag else "FALSE"),
        '</table:table-row>\n'])


def write_content(part, cells):
    columns = 10
    write = lambda text: part.write(text.encode("utf-8"))
    write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content %s>' % NS)
    write('<office:scripts/><office:font-face-decls/>' + AUTOMATIC_STYLES)
    write('<office:body><office:spreadsheet><table:calculation-settings table:automatic-find-labels="false"/>')
    write('<table:table table:name="Data" table:style-name="ta1">'
          '<table:table-column table:style-name="co1" table:number-columns-repeated="%d" '
          'table:default-cell-style-name="Default"/>' % columns)
    header = ["id", "region", "product", "units", "price", "total", "date", "note", "ratio", "flag"]
    write('<table:table-row table:style-name="ro1">' + ''.join(string_cell(h) for h in header) +
          '</table:table-row>\n')
    start = datetime.date(2020, 1, 1)
    batch = []
    for row in range(1, cells // columns):
        batch.append(data_row(row, start))
        if len(batch) == 1000:
            write(''.join(batch))
            batch = []
    write(''.join(batch))
    write('<table:table-row table:style-name="ro1" table:number-rows-repeated="1048000">'
          '<table:table-cell table:number-columns-repeated="1024"/></table:table-row>')
    write('</table:table>')
    write('<table:table table:name="Notes" table:style-name="ta1">'
          '<table:table-column table:style-name="co1" table:number-columns-repeated="2" '
          'table:default-cell-style-name="Default"/>')
    for row in range(20):
        write('<table:table-row table:style-name="ro1">' + string_cell("note %d" % row) + float_cell(row) +
              '</table:table-row>')
    write('</table:table><table:named-expressions/></office:spreadsheet></office:body></office:document-content>\n')


def main():
    out = sys.argv[1]
    cells = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    with zipfile.ZipFile(out, "w") as archive:
        archive.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                         compress_type=zipfile.ZIP_STORED)
        deflated = dict(compress_type=zipfile.ZIP_DEFLATED)
        archive.writestr("META-INF/manifest.xml", MANIFEST, **deflated)
        archive.writestr("styles.xml", STYLES, **deflated)
        archive.writestr("meta.xml", META % cells, **deflated)
        archive.writestr("settings.xml", SETTINGS, **deflated)
        info = zipfile.ZipInfo("content.xml", date_time=(2024, 3, 1, 10, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        with archive.open(info, "w", force_zip64=False) as part:
            write_content(part, cells)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the ZIP-layer files of docx/ and zip/ beside this script: ordinary
packages that compress far past 100:1, and packages whose ZIP records lie.
Each archive is written record by record with the standard library, so that
sizes, offsets, flags and CRCs say exactly what the case needs; every run
gives the same bytes.

    /usr/bin/python3 app/tests/data/hostile/make_zip.py

docx/
  blank_lines_3000.docx     a title, 3,000 empty paragraphs and "End": the
                            body part deflates about 200:1 (ordinary; reads)
  repeated_paragraphs.docx  2,000 equal paragraphs, about 300:1 (reads)
  deflate_past_declared.docx  the body's central record declares its 600
                            bytes, its DEFLATE stream goes on to 256 MiB
  overlapping_200.docx      200 relationships parts whose central records
                            all name one local header, 8 MiB each inflated
                            (about 100 KB deflated)
  crc_mismatch.docx         the body's stored CRC-32 is wrong (reads, warns)
  encrypted_entry.docx      the body carries the encryption flag
  utf16le_bom.docx          every XML part in UTF-16LE with a byte-order mark
  utf16be_declared.docx     the body in UTF-16BE, with a byte-order mark and
                            a declaration naming UTF-16
zip/
  repeated_paragraphs.odt   2,000 equal paragraphs, about 230:1 (reads)
  utf16le_bom.xlsx          a workbook whose XML parts are UTF-16LE with BOM
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
DOS_TIME, DOS_DATE = 0, 0x21  # 1980-01-01 00:00


def deflate(data, level=9):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


class Entry:
    """One member: its name, the bytes written after the local header, and
    what the headers say (which a case may make lie)."""

    def __init__(self, name, content, method=8):
        self.name = name.encode()
        self.method = method
        self.payload = deflate(content) if method == 8 else content
        self.crc = zlib.crc32(content)
        self.size = len(content)
        self.flags = 0
        self.offset = None  # replaces the real local header offset in the central record
        self.local = True   # False: no local header of its own is written


def write_zip(path, entries):
    out = bytearray()
    offsets = []
    for e in entries:
        offsets.append(len(out))
        if not e.local:
            continue
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e.flags, e.method, DOS_TIME, DOS_DATE,
                           e.crc, len(e.payload), e.size, len(e.name), 0)
        out += e.name + e.payload
    central = bytearray()
    for e, at in zip(entries, offsets):
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, e.flags, e.method, DOS_TIME, DOS_DATE,
                               e.crc, len(e.payload), e.size, len(e.name), 0, 0, 0, 0, 0,
                               at if e.offset is None else e.offset)
        central += e.name
    start = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), start, 0)
    with open(path, "wb") as f:
        f.write(out)


def docx_parts(body_xml):
    return [
        ("[Content_Types].xml",
         XML_HEAD + f'<Types xmlns="{CT}"><Default Extension="rels" '
         'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
         '</Types>'),
        ("_rels/.rels",
         XML_HEAD + f'<Relationships xmlns="{PR}"><Relationship Id="rId1" Type="{RT}officeDocument" '
         'Target="word/document.xml"/></Relationships>'),
        ("word/document.xml",
         XML_HEAD + f'<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>{body_xml}</w:body></w:document>'),
    ]


def paragraph(text, style=None):
    props = f'<w:pPr><w:pStyle w:val="{style}"/></w:pPr>' if style else ""
    run = f"<w:r><w:t>{text}</w:t></w:r>" if text else ""
    return f"<w:p>{props}{run}</w:p>"


def plain_docx(path, body_xml):
    write_zip(path, [Entry(name, text.encode()) for name, text in docx_parts(body_xml)])


def blank_lines():
    # An empty paragraph as a word processor writes it, properties and all.
    blank = ('<w:p><w:pPr><w:pStyle w:val="Normal"/><w:bidi w:val="0"/><w:jc w:val="start"/><w:rPr></w:rPr>'
             '</w:pPr><w:r><w:rPr></w:rPr></w:r></w:p>')
    body = paragraph("Blank lines", "Title") + blank * 3000 + paragraph("End")
    plain_docx(os.path.join(HERE, "docx", "blank_lines_3000.docx"), body)


def repeated_docx():
    text = "The same paragraph of ordinary words, written again and again."
    plain_docx(os.path.join(HERE, "docx", "repeated_paragraphs.docx"), paragraph(text) * 2000)


def repeated_odt():
    office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    textns = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    manifest = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"
    para = "<text:p>The same paragraph of ordinary words, written again and again.</text:p>"
    content = (XML_HEAD + f'<office:document-content xmlns:office="{office}" xmlns:text="{textns}" '
               f'office:version="1.2"><office:body><office:text>{para * 2000}</office:text></office:body>'
               '</office:document-content>')
    entries = [
        Entry("mimetype", b"application/vnd.oasis.opendocument.text", method=0),
        Entry("content.xml", content.encode()),
        Entry("META-INF/manifest.xml",
              (XML_HEAD + f'<manifest:manifest xmlns:manifest="{manifest}" manifest:version="1.2">'
               '<manifest:file-entry manifest:full-path="/" '
               'manifest:media-type="application/vnd.oasis.opendocument.text"/>'
               '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
               '</manifest:manifest>').encode()),
    ]
    write_zip(os.path.join(HERE, "zip", "repeated_paragraphs.odt"), entries)


def deflate_past_declared():
    """The central and local records declare the body's real size and CRC;
    the stream carries 256 MiB of zeros after it."""
    parts = docx_parts(paragraph("Declared small"))
    entries = [Entry(name, text.encode()) for name, text in parts]
    body = parts[2][1].encode()
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = bytearray(c.compress(body))
    zeros = bytes(1 << 20)
    for _ in range(256):
        stream += c.compress(zeros)
    stream += c.flush()
    entries[2].payload = bytes(stream)
    write_zip(os.path.join(HERE, "docx", "deflate_past_declared.docx"), entries)


def overlapping():
    """One local header of 8 MiB deflating 75:1 (under the ratio limit, so each
    read alone is allowed) named by 200 central records: 1.6 GB if each were
    read."""
    entries = [Entry(name, text.encode()) for name, text in docx_parts(paragraph("Overlapping"))]
    # A relationships part whose text between its tags is spaces and a few
    # letters every 512 bytes: well-formed, so each read gets to the next.
    seed = 1
    blocks = [f'<Relationships xmlns="{PR}">'.encode()]
    for _ in range((8 << 20) // 512):
        seed = (seed * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        blocks.append(b" " * 508 + bytes(97 + (seed >> (40 + 5 * k)) % 26 for k in range(4)))
    blocks.append(b"</Relationships>")
    shared = Entry("customXml/_rels/item0.xml.rels", b"".join(blocks))
    shared_at = sum(30 + len(e.name) + len(e.payload) for e in entries)
    entries.append(shared)
    for i in range(1, 200):
        e = Entry(f"customXml/_rels/item{i}.xml.rels", b"")
        e.payload, e.crc, e.size = shared.payload, shared.crc, shared.size
        e.offset = shared_at
        e.local = False
        entries.append(e)
    write_zip(os.path.join(HERE, "docx", "overlapping_200.docx"), entries)


def crc_mismatch():
    entries = [Entry(name, text.encode()) for name, text in docx_parts(paragraph("Wrong checksum"))]
    entries[2].crc ^= 0xFFFFFFFF
    write_zip(os.path.join(HERE, "docx", "crc_mismatch.docx"), entries)


def encrypted():
    entries = [Entry(name, text.encode()) for name, text in docx_parts(paragraph("Needs a password"))]
    entries[2].flags |= 0x0001
    write_zip(os.path.join(HERE, "docx", "encrypted_entry.docx"), entries)


def utf16(text, big_endian=False):
    return (b"\xFE\xFF" + text.encode("utf-16-be")) if big_endian else (b"\xFF\xFE" + text.encode("utf-16-le"))


def utf16_docx():
    parts = docx_parts(paragraph("Written in UTF-16: caf\u00e9, \u65e5\u672c, \U0001F600"))
    entries = [Entry(name, utf16(text.replace('encoding="UTF-8"', 'encoding="UTF-16"'))) for name, text in parts]
    write_zip(os.path.join(HERE, "docx", "utf16le_bom.docx"), entries)
    entries = [Entry(name, text.encode()) for name, text in parts[:2]]
    entries.append(Entry(parts[2][0], utf16(parts[2][1].replace('encoding="UTF-8"', 'encoding="UTF-16"'), True)))
    write_zip(os.path.join(HERE, "docx", "utf16be_declared.docx"), entries)


def utf16_xlsx():
    head = XML_HEAD.replace('encoding="UTF-8"', 'encoding="UTF-16"')
    parts = [
        ("[Content_Types].xml",
         head + f'<Types xmlns="{CT}"><Default Extension="rels" '
         'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>'),
        ("_rels/.rels",
         head + f'<Relationships xmlns="{PR}"><Relationship Id="rId1" Type="{RT}officeDocument" '
         'Target="xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml",
         head + f'<workbook xmlns="{S}" xmlns:r="{R}"><sheets><sheet name="Feuille \u00e9t\u00e9" sheetId="1" '
         'r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels",
         head + f'<Relationships xmlns="{PR}"><Relationship Id="rId1" Type="{RT}worksheet" '
         'Target="worksheets/sheet1.xml"/></Relationships>'),
        ("xl/worksheets/sheet1.xml",
         head + f'<worksheet xmlns="{S}"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>caf\u00e9 '
         '\u65e5\u672c</t></is></c><c r="B1"><v>42</v></c></row></sheetData></worksheet>'),
    ]
    write_zip(os.path.join(HERE, "zip", "utf16le_bom.xlsx"), [Entry(name, utf16(text)) for name, text in parts])


def main():
    os.makedirs(os.path.join(HERE, "docx"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "zip"), exist_ok=True)
    blank_lines()
    repeated_docx()
    repeated_odt()
    deflate_past_declared()
    overlapping()
    crc_mismatch()
    encrypted()
    utf16_docx()
    utf16_xlsx()


if __name__ == "__main__":
    main()

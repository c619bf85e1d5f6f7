#!/usr/bin/env python3
"""Writes the container fixtures in this directory.

Real packages: a short text document, a small sheet and a two-slide
presentation, written by LibreOffice from flat OpenDocument sources with the
title, subject and author set in their properties, each saved in the three
formats of its kind (text: docx odt doc; sheet: xlsx ods xls; slides: pptx
odp ppt).

Hostile archives written with python's zipfile and patched by hand:
duplicate names, code page 437 names, traversal names, stored and deflated
entries, a CRC mismatch, a bomb beyond the 100:1 ratio limit, and ZIP64
records on every entry and at the end (the layout `zip -fz` writes).

The .ppt loses the preview bitmap LibreOffice puts into its
SummaryInformation (over 400 KB) before it is committed.

Damaged compound files patched from the LibreOffice .doc: a FAT cycle in the
WordDocument chain, a chain that runs to sectors past the end of the file, and
a WordDocument stream declaring a size far beyond the reader's limit.

Usage: make_fixtures.py [OUT_DIR]   (default: the script's own directory)
Needs soffice (LibreOffice) on the path.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

TITLE = "Caf\u00e9 report \u2013 third quarter"
SUBJECT = "Container fixtures"
AUTHOR = "Ada Lovelace"

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"')

META = ("<office:meta><dc:title>%s</dc:title><dc:subject>%s</dc:subject>"
        "<meta:initial-creator>%s</meta:initial-creator><dc:creator>%s</dc:creator>"
        "</office:meta>" % (TITLE, SUBJECT, AUTHOR, AUTHOR))


def flat(mimetype, body, extra=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document %s office:version="1.3" office:mimetype="%s">%s%s'
            '<office:body>%s</office:body></office:document>\n' % (NS, mimetype, META, extra, body))


# Long enough that the .doc's WordDocument stream passes the 4,096-byte
# mini-stream cutoff and lives in regular sectors, which the damaged copies
# below need.
FILLER = ("Sales rose in every region while costs held steady, and the team "
          "expects the same pattern to continue into the next quarter. ")

TEXT = flat("application/vnd.oasis.opendocument.text",
            "<office:text>"
            '<text:h text:outline-level="1">Quarterly notes</text:h>'
            "<text:p>The first paragraph of a short document.</text:p>"
            "<text:p>A second paragraph, na\u00efve and brief.</text:p>"
            + "".join("<text:p>%d. %s</text:p>" % (i, FILLER) for i in range(1, 13))
            + "</office:text>")

ROWS = [("Item", "Count", "Price"), ("Apples", 12, 0.5), ("Pears", 7, 0.75), ("Plums", 30, 0.2)]


def cell(value):
    if isinstance(value, str):
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % value
    return ('<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p>'
            "</table:table-cell>" % (value, value))


SHEET = flat("application/vnd.oasis.opendocument.spreadsheet",
             '<office:spreadsheet><table:table table:name="Fruit">'
             + "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in row) for row in ROWS)
             + "</table:table></office:spreadsheet>")

MASTER = ('<office:master-styles><style:master-page style:name="Default"/></office:master-styles>')


def slide(number, heading, line):
    return ('<draw:page draw:name="page%d" draw:master-page-name="Default">'
            '<draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm">'
            "<draw:text-box><text:p>%s</text:p></draw:text-box></draw:frame>"
            '<draw:frame svg:x="2cm" svg:y="6cm" svg:width="20cm" svg:height="8cm">'
            "<draw:text-box><text:p>%s</text:p></draw:text-box></draw:frame>"
            "</draw:page>" % (number, heading, line))


SLIDES = flat("application/vnd.oasis.opendocument.presentation",
              "<office:presentation>" + slide(1, "First slide", "Opening remarks")
              + slide(2, "Second slide", "Closing remarks") + "</office:presentation>", MASTER)

KINDS = [("text", "fodt", TEXT, ["docx", "odt", "doc"]),
         ("sheet", "fods", SHEET, ["xlsx", "ods", "xls"]),
         ("slides", "fodp", SLIDES, ["pptx", "odp", "ppt"])]


NO_THUMBNAILS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="GenerateThumbnail" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
"""


def make_office_files(out):
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice (LibreOffice) is not on the path")
    with tempfile.TemporaryDirectory() as work:
        # A fresh profile that writes no preview images into the OpenDocument
        # files (the .ppt export ignores it: see drop_preview_image).
        profile = os.path.join(work, "profile")
        os.makedirs(os.path.join(profile, "user"))
        with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
            f.write(NO_THUMBNAILS)
        profile = "file://" + profile
        for name, extension, source, targets in KINDS:
            path = os.path.join(work, "%s.%s" % (name, extension))
            with open(path, "w", encoding="utf-8") as f:
                f.write(source)
            for target in targets:
                subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                target, "--outdir", out, path], check=True, stdout=subprocess.DEVNULL)
                if not os.path.exists(os.path.join(out, "%s.%s" % (name, target))):
                    sys.exit("soffice wrote no %s.%s" % (name, target))


# ---- ZIP archives ----

def patch_all(data, old, new):
    assert len(old) == len(new) and data.count(old) >= 1
    return data.replace(old, new)


def make_zip_fixtures(out):
    # Two entries of one name (zipfile warns and writes both), and a second
    # name that differs only in letter case.
    import warnings
    path = os.path.join(out, "duplicates.zip")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with zipfile.ZipFile(path, "w") as z:
            z.writestr("a.xml", "first")
            z.writestr("a.xml", "second")
            z.writestr("A.XML", "upper")

    # Names without the UTF-8 flag in code page 437: zipfile writes ASCII
    # placeholders of the same length, then the bytes are put in place.
    path = os.path.join(out, "cp437.zip")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("cafQ.txt", "caf\u00e9")
        z.writestr("QQQ/n.txt", "box drawing")
    data = open(path, "rb").read()
    data = patch_all(data, b"cafQ.txt", "caf\u00e9.txt".encode("cp437"))
    data = patch_all(data, b"QQQ/n.txt", "\u2552\u00df\u00b5/n.txt".encode("cp437"))
    open(path, "wb").write(data)

    # Traversal and absolute names, stored and deflated.
    path = os.path.join(out, "traversal.zip")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("../x.txt"), "up one")
        z.writestr(zipfile.ZipInfo("/abs/y.txt"), "absolute")
        z.writestr(zipfile.ZipInfo("a/../../../z.txt"), "up three")
        z.writestr(zipfile.ZipInfo("dir\\w.txt"), "backslash")

    # Stored and deflated entries, one with a flipped byte (CRC mismatch),
    # one that inflates beyond the 100:1 ratio.
    path = os.path.join(out, "methods.zip")
    text = " ".join(str(i) for i in range(2000)).encode()
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("stored.txt", b"stored bytes", compress_type=zipfile.ZIP_STORED)
        z.writestr("deflated.txt", text, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("crc.txt", b"hello crc", compress_type=zipfile.ZIP_STORED)
        z.writestr("bomb.bin", bytes(1_000_000), compress_type=zipfile.ZIP_DEFLATED)
    data = bytearray(open(path, "rb").read())
    data[data.index(b"hello crc")] = ord("j")
    open(path, "wb").write(bytes(data))

    # ZIP64 everywhere: every local and central header carries the ZIP64
    # extra field with its 32-bit fields saturated, and the archive ends with
    # the ZIP64 end record and locator although it is small.
    path = os.path.join(out, "zip64.zip")
    saved = (zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT)
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = -1, 0
    try:
        with zipfile.ZipFile(path, "w") as z:
            z.writestr("first.txt", b"zip64 stored", compress_type=zipfile.ZIP_STORED)
            z.writestr("dir/second.xml", text, compress_type=zipfile.ZIP_DEFLATED)
            z.writestr("third.txt", b"", compress_type=zipfile.ZIP_STORED)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = saved


# ---- compound files ----

FREE, END = 0xFFFFFFFF, 0xFFFFFFFE


class Cfb:
    """Just enough of a compound-file reader to find a stream's chain and its
    directory slot (header DIFAT only: the fixtures are small)."""

    def __init__(self, data):
        self.data = bytearray(data)
        assert data[:8] == bytes.fromhex("D0CF11E0A1B11AE1")
        self.sector_size = 1 << struct.unpack_from("<H", data, 30)[0]
        fat_sectors = [s for s in struct.unpack_from("<109I", data, 76) if s != FREE]
        assert struct.unpack_from("<I", data, 72)[0] == 0, "needs a DIFAT walk"
        self.fat_sectors = fat_sectors
        self.fat = []
        for s in fat_sectors:
            self.fat += struct.unpack_from("<%dI" % (self.sector_size // 4), data, self.offset(s))
        self.directory = self.chain(struct.unpack_from("<I", data, 48)[0])

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    def chain(self, start):
        out = []
        while start not in (END, FREE):
            out.append(start)
            start = self.fat[start]
        return out

    def set_fat(self, index, value):
        per = self.sector_size // 4
        at = self.offset(self.fat_sectors[index // per]) + 4 * (index % per)
        struct.pack_into("<I", self.data, at, value)
        self.fat[index] = value

    def slot(self, name):
        """Byte offset of the directory slot named `name`."""
        per = self.sector_size // 128
        for i in range(len(self.directory) * per):
            at = self.offset(self.directory[i // per]) + 128 * (i % per)
            length = struct.unpack_from("<H", self.data, at + 64)[0]
            if length >= 2 and self.data[at:at + length - 2].decode("utf-16-le") == name:
                return at
        raise KeyError(name)

    def stream(self, name):
        at = self.slot(name)
        start, size = struct.unpack_from("<II", self.data, at + 116)
        return at, start, size


def regular_stream_bytes(cfb, start, size):
    return b"".join(bytes(cfb.data[cfb.offset(s):cfb.offset(s) + cfb.sector_size]) for s in cfb.chain(start))[:size]


def without_sectors(cfb, removed):
    """The file with the sectors in `removed` (which nothing may reference)
    cut out and every sector number renumbered: FAT, header DIFAT, first
    directory and mini-FAT sectors, and the start of every regular stream."""
    data = cfb.data
    count = len(data) // cfb.sector_size - 1
    kept = [s for s in range(count) if s not in removed]
    new_number = {old: new for new, old in enumerate(kept)}

    def renumber(value):
        return new_number[value] if value < 0xFFFFFFFA else value

    fat = [renumber(cfb.fat[s]) for s in kept]
    fat += [FREE] * (len(cfb.fat) - len(fat))
    for i, s in enumerate(cfb.fat_sectors):
        struct.pack_into("<I", data, 76 + 4 * i, new_number[s])
    for offset in (48, 60):
        struct.pack_into("<I", data, offset, renumber(struct.unpack_from("<I", data, offset)[0]))
    cutoff = struct.unpack_from("<I", data, 56)[0]
    per = cfb.sector_size // 128
    for i in range(len(cfb.directory) * per):
        at = cfb.offset(cfb.directory[i // per]) + 128 * (i % per)
        kind = data[at + 66]
        start, size = struct.unpack_from("<II", data, at + 116)
        if kind == 5 or (kind == 2 and size >= cutoff):
            struct.pack_into("<I", data, at + 116, renumber(start))
    per_fat = cfb.sector_size // 4
    for i, s in enumerate(cfb.fat_sectors):
        struct.pack_into("<%dI" % per_fat, data, cfb.offset(s), *fat[i * per_fat:(i + 1) * per_fat])
    return bytes(data[:cfb.sector_size]) + b"".join(
        bytes(data[cfb.offset(s):cfb.offset(s) + cfb.sector_size]) for s in kept)


def drop_preview_image(path):
    """LibreOffice's .ppt export puts a 440 KB preview bitmap (property 17)
    into SummaryInformation whatever the profile says. Its value becomes
    VT_EMPTY, the stream keeps 4,096 bytes (so it stays in regular sectors,
    where LibreOffice put it) and the freed sectors are cut out of the file."""
    cfb = Cfb(open(path, "rb").read())
    at, start, size = cfb.stream("\x05SummaryInformation")
    stream = regular_stream_bytes(cfb, start, size)
    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    pairs = [struct.unpack_from("<II", stream, section + 8 + 8 * i) for i in range(count)]
    preview = dict(pairs).get(17)
    if preview is None or preview != max(offset for _, offset in pairs):
        return
    end = section + preview + 4
    stream = bytearray(stream[:end])
    struct.pack_into("<I", stream, section + preview, 0)  # VT_EMPTY
    struct.pack_into("<I", stream, section, end - section)
    new_size = 4096
    stream += bytes(new_size - len(stream))
    chain = cfb.chain(start)
    keep = new_size // cfb.sector_size
    for i, s in enumerate(chain[:keep]):
        cfb.data[cfb.offset(s):cfb.offset(s) + cfb.sector_size] = stream[i * cfb.sector_size:(i + 1) * cfb.sector_size]
    cfb.set_fat(chain[keep - 1], END)
    for s in chain[keep:]:
        cfb.set_fat(s, FREE)
    struct.pack_into("<I", cfb.data, at + 120, new_size)
    open(path, "wb").write(without_sectors(cfb, set(chain[keep:])))


def make_cfb_fixtures(out):
    source = open(os.path.join(out, "text.doc"), "rb").read()

    # The WordDocument chain's second sector points back at the first.
    cfb = Cfb(source)
    _, start, size = cfb.stream("WordDocument")
    chain = cfb.chain(start)
    assert size >= 4096 and len(chain) >= 3, "WordDocument must be a regular stream of 3+ sectors"
    cfb.set_fat(chain[1], chain[0])
    open(os.path.join(out, "fat_cycle.doc"), "wb").write(cfb.data)

    # The chain jumps to a sector the FAT covers but the file does not hold.
    cfb = Cfb(source)
    sector_count = len(source) // cfb.sector_size - 1
    beyond = len(cfb.fat) - 1
    assert beyond >= sector_count, "the FAT must cover sectors past the end of the file"
    cfb.set_fat(chain[1], beyond)
    open(os.path.join(out, "past_end.doc"), "wb").write(cfb.data)

    # WordDocument declares 4,000,000,000 bytes.
    cfb = Cfb(source)
    at, _, _ = cfb.stream("WordDocument")
    struct.pack_into("<I", cfb.data, at + 120, 4_000_000_000)
    open(os.path.join(out, "huge_stream.doc"), "wb").write(cfb.data)


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
    os.makedirs(out, exist_ok=True)
    make_office_files(out)
    drop_preview_image(os.path.join(out, "slides.ppt"))
    make_zip_fixtures(out)
    make_cfb_fixtures(out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes damaged compound files (DOC, XLS, PPT) and RTF files for the
hostile-input test, each made from a good fixture of the reader's own tests
with one fault:

  doc/pieces_some_backwards.doc   one of three pieces runs backwards (CPs 0, 60, 30, end)
  doc/pieces_all_backwards.doc    the one piece runs backwards (CPs end, 0)
  doc/word_chain_loops.doc        the WordDocument stream's FAT chain loops on its first sector
  doc/table_minifat_loops.doc     the table stream's mini-FAT chain loops on its second sector
  doc/cut_in_half.doc             the file cut after 6,144 bytes
  xls/workbook_chain_loops.xls    the Workbook stream's FAT chain loops on its first sector
  xls/workbook_chain_loops_late.xls  the same chain loops back from its fourth sector
  xls/workbook_chain_short.xls    the Workbook stream's chain ends after its first sector
  xls/directory_chain_loops.xls   the directory's FAT chain points at itself
  xls/nested_sheet_bof.xls        a sheet's DIMENSIONS record turned into a second worksheet BOF
  xls/cut_in_half.xls             the file cut after 3,072 bytes
  ppt/edit_chain_loops.ppt        the last UserEditAtom names itself as the previous edit
  ppt/document_chain_loops.ppt    the PowerPoint Document stream's FAT chain loops on its first sector
  ppt/document_chain_short.ppt    the same stream's chain ends after its fourth sector
  ppt/slide_record_zeroed.ppt     the first slide's record header zeroed
  rtf/empty.rtf                   no byte at all
  rtf/header_only.rtf             "{\\rtf" and nothing more
  rtf/cut_in_font_table.rtf       a document cut inside its font table

Usage: make_records.py [OUT_DIR]   (default: the script's own directory)
"""
import os
import struct
import sys

END_OF_CHAIN = 0xFFFFFFFE
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))


class Cfb:
    """A compound file's FAT, mini-FAT and directory, enough to find where
    each byte of a stream lies in the file."""

    def __init__(self, data):
        if data[:8] != bytes.fromhex("D0CF11E0A1B11AE1"):
            raise ValueError("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        fat_count, self.first_dir = struct.unpack_from("<II", data, 0x2C)
        self.cutoff, self.first_mini_fat = struct.unpack_from("<II", data, 0x38)
        if struct.unpack_from("<I", data, 0x48)[0] != 0:
            raise ValueError("fixtures with a DIFAT chain are not handled")
        self.fat_sectors = list(struct.unpack_from("<%dI" % fat_count, data, 0x4C))
        self.fat = []
        for sector in self.fat_sectors:
            self.fat += struct.unpack_from("<%dI" % (self.sector_size // 4), data, self.offset(sector))
        directory = self.read_chain(self.first_dir)
        self.entries = {}
        for at in range(0, len(directory), 128):
            name_length, kind = struct.unpack_from("<HB", directory, at + 0x40)
            start, size = struct.unpack_from("<IQ", directory, at + 0x74)
            if kind != 0 and name_length >= 2:
                name = directory[at:at + name_length - 2].decode("utf-16-le")
                self.entries[name] = (kind, start, size & 0xFFFFFFFF)
        root_start = self.entries["Root Entry"][1]
        self.mini_stream = [self.offset(s) + k for s in self.chain(root_start, self.fat)
                            for k in range(0, self.sector_size, 64)]
        mini_fat = self.read_chain(self.first_mini_fat) if self.first_mini_fat != END_OF_CHAIN else b""
        self.mini_fat = list(struct.unpack("<%dI" % (len(mini_fat) // 4), mini_fat))

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    @staticmethod
    def chain(start, table):
        sectors = []
        while start != END_OF_CHAIN:
            if start >= len(table) or len(sectors) > len(table):
                raise ValueError("broken chain in a fixture")
            sectors.append(start)
            start = table[start]
        return sectors

    def read_chain(self, start):
        return b"".join(self.data[self.offset(s):self.offset(s) + self.sector_size] for s in self.chain(start, self.fat))

    def is_mini(self, name):
        return self.entries[name][2] < self.cutoff

    def stream_sectors(self, name):
        _, start, _ = self.entries[name]
        return self.chain(start, self.mini_fat if self.is_mini(name) else self.fat)

    def read(self, name):
        size = self.entries[name][2]
        if self.is_mini(name):
            return b"".join(self.data[self.mini_stream[s]:self.mini_stream[s] + 64]
                            for s in self.stream_sectors(name))[:size]
        return b"".join(self.data[self.offset(s):self.offset(s) + self.sector_size]
                        for s in self.stream_sectors(name))[:size]

    def file_offset(self, name, position):
        unit = 64 if self.is_mini(name) else self.sector_size
        sector = self.stream_sectors(name)[position // unit]
        base = self.mini_stream[sector] if self.is_mini(name) else self.offset(sector)
        return base + position % unit

    def fat_entry_offset(self, sector):
        per_sector = self.sector_size // 4
        return self.offset(self.fat_sectors[sector // per_sector]) + 4 * (sector % per_sector)

    def mini_fat_entry_offset(self, sector):
        per_sector = self.sector_size // 4
        mini_fat_sectors = self.chain(self.first_mini_fat, self.fat)
        return self.offset(mini_fat_sectors[sector // per_sector]) + 4 * (sector % per_sector)


def put(data, at, value):
    out = bytearray(data)
    out[at:at + len(value)] = value
    return bytes(out)


def put_stream(data, cfb, name, position, value):
    out = bytearray(data)
    for k, byte in enumerate(value):
        out[cfb.file_offset(name, position + k)] = byte
    return bytes(out)


def u16(value):
    return struct.pack("<H", value)


def u32(value):
    return struct.pack("<I", value)


def fixture(component, name):
    with open(os.path.join(REPO, component, "tests", "data", name), "rb") as f:
        return f.read()


def doc_files():
    data = fixture("doc", "story.doc")
    cfb = Cfb(data)
    word = cfb.read("WordDocument")
    table_name = "1Table" if struct.unpack_from("<H", word, 0x0A)[0] & 0x0200 else "0Table"
    table = cfb.read(table_name)
    fc_clx = struct.unpack_from("<I", word, 0x1A2)[0]
    if table[fc_clx] != 0x02 or struct.unpack_from("<I", table, fc_clx + 1)[0] != 16:
        sys.exit("story.doc's Clx is no longer one Pcdt of one piece")
    cp_end, = struct.unpack_from("<I", table, fc_clx + 9)
    flags, fc_compressed = struct.unpack_from("<HI", table, fc_clx + 13)

    files = {}
    # The one piece turned round: CPs end, 0.
    files["pieces_all_backwards.doc"] = put_stream(data, cfb, table_name, fc_clx + 5, u32(cp_end) + u32(0))

    # Three pieces over the same text, the middle one backwards, written where
    # the font table (SttbfFfn, the 16th fc/lcb pair of the FIB) lay, which is
    # then declared absent: fonts play no part in the text.
    # CP k of the text lies 2k further in FcCompressed, whether the text is
    # 8-bit (offsets stored doubled) or UTF-16.
    def pcd(cp):
        return u16(flags) + u32(fc_compressed + 2 * cp) + u16(0)
    cps = [0, 60, 30, cp_end]
    clx = b"\x02" + u32(4 * 4 + 3 * 8) + b"".join(u32(cp) for cp in cps) + pcd(0) + pcd(60) + pcd(30)
    at_font_table = 0x9A + 8 * 15
    new_clx_at, font_table_size = struct.unpack_from("<II", word, at_font_table)
    if font_table_size < len(clx):
        sys.exit("story.doc's font table is too small to hold a Clx of three pieces")
    three = put_stream(data, cfb, "WordDocument", at_font_table + 4, u32(0))
    three = put_stream(three, cfb, table_name, new_clx_at, clx)
    three = put_stream(three, cfb, "WordDocument", 0x1A2, u32(new_clx_at) + u32(len(clx)))
    files["pieces_some_backwards.doc"] = three

    word_start = cfb.stream_sectors("WordDocument")[0]
    files["word_chain_loops.doc"] = put(data, cfb.fat_entry_offset(word_start), u32(word_start))

    table_sectors = cfb.stream_sectors(table_name)
    files["table_minifat_loops.doc"] = put(data, cfb.mini_fat_entry_offset(table_sectors[1]), u32(table_sectors[1]))

    files["cut_in_half.doc"] = data[:6144]
    return files


def xls_files():
    data = fixture("xls", "xlwt.xls")
    cfb = Cfb(data)
    if cfb.is_mini("Workbook"):
        sys.exit("xlwt.xls's Workbook stream no longer lies along the FAT")
    sectors = cfb.stream_sectors("Workbook")
    files = {
        "workbook_chain_loops.xls": put(data, cfb.fat_entry_offset(sectors[0]), u32(sectors[0])),
        "workbook_chain_loops_late.xls": put(data, cfb.fat_entry_offset(sectors[3]), u32(sectors[1])),
        "workbook_chain_short.xls": put(data, cfb.fat_entry_offset(sectors[0]), u32(END_OF_CHAIN)),
        "directory_chain_loops.xls": put(data, cfb.fat_entry_offset(cfb.first_dir), u32(cfb.first_dir)),
        "cut_in_half.xls": data[:3072],
    }

    # The first sheet's DIMENSIONS record (0x0200, 14 bytes) becomes a BOF of a
    # worksheet substream of the same length: a second sheet start inside the
    # sheet, whose EOF then closes it.
    stream = cfb.read("Workbook")
    at = 0
    sheet_bofs = []
    dimensions = None
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        if kind == 0x0809 and struct.unpack_from("<H", stream, at + 6)[0] == 0x0010:
            sheet_bofs.append(at)
        if kind == 0x0200 and len(sheet_bofs) == 1 and dimensions is None:
            dimensions = at
        at += 4 + length
    if dimensions is None or struct.unpack_from("<H", stream, dimensions + 2)[0] != 14:
        sys.exit("xlwt.xls's first sheet has no 14-byte DIMENSIONS record")
    bof = u16(0x0809) + u16(14) + u16(0x0600) + u16(0x0010) + bytes(10)
    files["nested_sheet_bof.xls"] = put_stream(data, cfb, "Workbook", dimensions, bof)
    return files


def ppt_files():
    data = fixture("ppt", "deck.ppt")
    cfb = Cfb(data)
    name = "PowerPoint Document"
    stream = cfb.read(name)
    current = cfb.read("Current User")
    # CurrentUserAtom: header (8), size (4), magic (4), offsetToCurrentEdit (4).
    last_edit = struct.unpack_from("<I", current, 16)[0]
    if struct.unpack_from("<H", stream, last_edit + 2)[0] != 0x0FF5:
        sys.exit("deck.ppt's current edit is no UserEditAtom")
    sectors = cfb.stream_sectors(name)
    # The persist directory the current edit names (UserEditAtom data offset
    # 12): its words are a start ID and count, then that many offsets.
    directory = struct.unpack_from("<I", stream, last_edit + 8 + 12)[0]
    length = struct.unpack_from("<I", stream, directory + 4)[0]
    words = struct.unpack_from("<%dI" % (length // 4), stream, directory + 8)
    slides = [at for at in words[1:]
              if at + 8 <= len(stream) and struct.unpack_from("<H", stream, at + 2)[0] == 0x03EE]
    if not slides:
        sys.exit("deck.ppt's persist directory names no SlideContainer")
    return {
        # The first slide's record header zeroed: its drawing, which holds
        # the slide's text, cannot be read.
        "slide_record_zeroed.ppt": put_stream(data, cfb, name, slides[0], bytes(8)),
        # UserEditAtom data: lastSlideIdRef, version (2), minor, major (1 each),
        # then offsetLastEdit at data offset 8.
        "edit_chain_loops.ppt": put_stream(data, cfb, name, last_edit + 8 + 8, u32(last_edit)),
        "document_chain_loops.ppt": put(data, cfb.fat_entry_offset(sectors[0]), u32(sectors[0])),
        "document_chain_short.ppt": put(data, cfb.fat_entry_offset(sectors[3]), u32(END_OF_CHAIN)),
    }


def rtf_files():
    return {
        "empty.rtf": b"",
        "header_only.rtf": b"{\\rtf",
        "cut_in_font_table.rtf": b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1 Ari",
    }


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else HERE)
    for directory, files in (("doc", doc_files()), ("xls", xls_files()), ("ppt", ppt_files()),
                             ("rtf", rtf_files())):
        os.makedirs(os.path.join(out, directory), exist_ok=True)
        for name, content in sorted(files.items()):
            with open(os.path.join(out, directory, name), "wb") as f:
                f.write(content)


if __name__ == "__main__":
    main()

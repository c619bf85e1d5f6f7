#!/usr/bin/env python3
"""Writes damaged copies of story.doc, each with one field of the file changed
in place, for the DOC reader's tests of broken and hostile input.

  encrypted.doc           the FIB's encrypted flag (0x0100 of the flags word) set
  nfib_c0.doc             nFib 0x00C0, a Word 95 version number
  bad_magic.doc           wIdent 0x1234 instead of 0xA5EC
  lcbclx_zero.doc         lcbClx 0: no piece table, the fast-save fallback
  crun127.doc             the first character-property page's run count 127
  crun128.doc             the same count 128
  piece_past_stream.doc   the first piece's text offset past the WordDocument stream

A million overlapping pieces need a 12 MB piece table: the tests build that
file themselves from story.doc.

Usage: make_hostile.py [OUT_DIR]   (default: the script's own directory)
"""
import os
import struct
import sys

END_OF_CHAIN = 0xFFFFFFFE
MAX_CHAIN = 1 << 20

# Where a Word 97 FIB keeps the fields patched here.
AT_MAGIC = 0x00
AT_NFIB = 0x02
AT_FLAGS = 0x0A
AT_FC_PLCF_BTE_CHPX = 0xFA
AT_FC_CLX = 0x1A2
AT_LCB_CLX = 0x1A6
FLAG_ENCRYPTED = 0x0100
FLAG_WHICH_TABLE = 0x0200


class Cfb:
    """The streams of a compound file as lists of file offsets, one per byte
    range of a sector, so a stream's bytes can be read and patched in place."""

    def __init__(self, data):
        if data[:8] != bytes.fromhex("D0CF11E0A1B11AE1"):
            raise ValueError("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        fat_count, first_dir = struct.unpack_from("<II", data, 0x2C)
        self.cutoff, first_mini_fat, _, first_difat, difat_count = struct.unpack_from("<IIIII", data, 0x38)

        fat_sectors = list(struct.unpack_from("<109I", data, 0x4C))
        sector = first_difat
        for _ in range(difat_count):
            words = struct.unpack_from("<%dI" % (self.sector_size // 4), data, self.offset(sector))
            fat_sectors += words[:-1]
            sector = words[-1]
        self.fat = []
        for sector in fat_sectors[:fat_count]:
            self.fat += struct.unpack_from("<%dI" % (self.sector_size // 4), data, self.offset(sector))

        directory = self.read_chain(first_dir)
        self.entries = {}
        for at in range(0, len(directory), 128):
            name_length, kind = struct.unpack_from("<HB", directory, at + 0x40)
            start, size = struct.unpack_from("<IQ", directory, at + 0x74)
            if kind == 0 or name_length < 2:
                continue
            name = directory[at:at + name_length - 2].decode("utf-16-le")
            if self.sector_size == 512:
                size &= 0xFFFFFFFF
            self.entries[name] = (kind, start, size)

        _, root_start, root_size = self.entries["Root Entry"]
        self.mini_stream = self.chain_ranges(root_start, self.sector_size, self.fat, self.offset)
        self.mini_fat = list(struct.unpack("<%dI" % (len(self.read_chain(first_mini_fat)) // 4),
                                           self.read_chain(first_mini_fat))) if first_mini_fat != END_OF_CHAIN else []

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    def mini_offset(self, sector):
        at = sector * self.mini_size
        file_at, _ = self.mini_stream[at // self.sector_size]
        return file_at + at % self.sector_size

    @staticmethod
    def chain_ranges(start, unit, table, place):
        ranges = []
        sector = start
        while sector != END_OF_CHAIN:
            if sector >= len(table) or len(ranges) > MAX_CHAIN:
                raise ValueError("broken sector chain")
            ranges.append((place(sector), unit))
            sector = table[sector]
        return ranges

    def read_chain(self, start):
        ranges = self.chain_ranges(start, self.sector_size, self.fat, self.offset)
        return b"".join(self.data[at:at + length] for at, length in ranges)

    def stream_ranges(self, name):
        _, start, size = self.entries[name]
        if size < self.cutoff:
            ranges = self.chain_ranges(start, self.mini_size, self.mini_fat, self.mini_offset)
        else:
            ranges = self.chain_ranges(start, self.sector_size, self.fat, self.offset)
        return ranges, size

    def read(self, name):
        ranges, size = self.stream_ranges(name)
        return b"".join(self.data[at:at + length] for at, length in ranges)[:size]

    def file_offset(self, name, position):
        ranges, size = self.stream_ranges(name)
        if position >= size:
            raise ValueError("%s has no byte %d" % (name, position))
        unit = ranges[0][1]
        at, _ = ranges[position // unit]
        return at + position % unit


def patched(data, cfb, stream, position, value):
    out = bytearray(data)
    for k, byte in enumerate(value):
        out[cfb.file_offset(stream, position + k)] = byte
    return bytes(out)


def u16(value):
    return struct.pack("<H", value)


def u32(value):
    return struct.pack("<I", value)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else here)
    with open(os.path.join(here, "story.doc"), "rb") as f:
        data = f.read()
    cfb = Cfb(data)
    word = cfb.read("WordDocument")
    magic, _ = struct.unpack_from("<HH", word, AT_MAGIC)
    if magic != 0xA5EC:
        sys.exit("story.doc has no Word 97 FIB")
    flags = struct.unpack_from("<H", word, AT_FLAGS)[0]
    table_name = "1Table" if flags & FLAG_WHICH_TABLE else "0Table"
    table = cfb.read(table_name)

    fc_clx, lcb_clx = struct.unpack_from("<II", word, AT_FC_CLX)
    # The Clx of a LibreOffice file is the Pcdt alone: 0x02, lcbPlcPcd, then
    # n + 1 CPs and n piece descriptors.
    if table[fc_clx] != 0x02:
        sys.exit("story.doc's Clx does not start with its Pcdt")
    lcb_plc_pcd = struct.unpack_from("<I", table, fc_clx + 1)[0]
    pieces = (lcb_plc_pcd - 4) // 12
    first_descriptor = fc_clx + 5 + 4 * (pieces + 1)

    fc_bte_chpx, lcb_bte_chpx = struct.unpack_from("<II", word, AT_FC_PLCF_BTE_CHPX)
    bte_pages = (lcb_bte_chpx - 4) // 8
    first_chpx_page = struct.unpack_from("<I", table, fc_bte_chpx + 4 * (bte_pages + 1))[0]
    crun_at = first_chpx_page * 512 + 511

    # An 8-bit piece stores its offset doubled with bit 30 set; a UTF-16 one
    # as it is. Either way the offset past the stream's end keeps the kind.
    fc_compressed = struct.unpack_from("<I", table, first_descriptor + 2)[0]
    past = len(word) + 4096
    past_value = (0x40000000 | (2 * past)) if fc_compressed & 0x40000000 else past

    files = {
        "encrypted.doc": ("WordDocument", AT_FLAGS, u16(flags | FLAG_ENCRYPTED)),
        "nfib_c0.doc": ("WordDocument", AT_NFIB, u16(0x00C0)),
        "bad_magic.doc": ("WordDocument", AT_MAGIC, u16(0x1234)),
        "lcbclx_zero.doc": ("WordDocument", AT_LCB_CLX, u32(0)),
        "crun127.doc": ("WordDocument", crun_at, bytes([127])),
        "crun128.doc": ("WordDocument", crun_at, bytes([128])),
        "piece_past_stream.doc": (table_name, first_descriptor + 2, u32(past_value)),
    }
    for name, (stream, position, value) in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(patched(data, cfb, stream, position, value))


if __name__ == "__main__":
    main()

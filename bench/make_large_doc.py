#!/usr/bin/env python3
"""Writes a large Word 97-2003 document for the DOC reading benchmarks
without LibreOffice: the FIB, style sheet and font table of
doc/tests/data/story.doc around a new body of PARAGRAPHS paragraphs
(default 50,000) of plain, bold and italic runs, a heading every 50
paragraphs and a 5x4 table every 200, as 8-bit text in one piece with its
character and paragraph property pages; about 9 MB for the default.

Usage: make_large_doc.py OUT.doc [PARAGRAPHS]

  python3 bench/make_large_doc.py /tmp/large.doc
  python3 bench/office_peers.py build/release/app/zarn /tmp/large.doc
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "doc", "tests", "data"))
from make_hostile import Cfb  # noqa: E402

STORY = os.path.join(HERE, "..", "doc", "tests", "data", "story.doc")

WORDS = ("harbour channel tide berth crane ferry cargo pilot beacon buoy "
         "quay hull keel anchor mooring dredge survey chart depth current").split()


def phrase(seed, n):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(n))

# Special sector numbers of a compound file.
END, FREE, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def grpprl_papx(istd, sprms):
    """A paragraph's properties as a PAPX: its count byte (words, less one
    byte, or 0 and a count of whole words), the style index, the sprms."""
    body = struct.pack("<H", istd) + sprms
    if len(body) % 2:
        return bytes([(len(body)+1)//2]) + body
    return bytes([0, len(body)//2]) + body


def fkp_pages(entries, kind):
    """The 512-byte property pages of `entries`, (first FC, end FC, property
    bytes) each, as many to a page as fit; kind is "chp" or "pap"."""
    pages, bte = [], []
    i = 0
    while i < len(entries):
        props = {}
        chosen = []
        top = 511
        while i < len(entries):
            fc0, fc1, prop = entries[i]
            n = len(chosen) + 1
            head = 4*(n+1) + (13 if kind == "pap" else 1)*n
            need = 0 if prop in props or (kind == "chp" and not prop) else len(prop) + (len(prop) % 2)
            # Below the reader's run limit per page, and room for the
            # offsets, the new properties and the count byte.
            if head > top - need - (1 if need else 0) or n > (101 if kind == "chp" else 29):
                break
            if need:
                top -= need
                top &= ~1
                props[prop] = top
            chosen.append(entries[i]); i += 1
        page = bytearray(512)
        for k, (fc0, fc1, prop) in enumerate(chosen):
            struct.pack_into("<I", page, 4*k, fc0)
        struct.pack_into("<I", page, 4*len(chosen), chosen[-1][1])
        at = 4*(len(chosen)+1)
        for k, (fc0, fc1, prop) in enumerate(chosen):
            off = props.get(prop, 0) if prop else 0
            if kind == "pap":
                page[at + 13*k] = off // 2
            else:
                page[at + k] = off // 2
        for prop, off in props.items():
            page[off:off+len(prop)] = prop
        page[511] = len(chosen)
        pages.append(bytes(page)); bte.append((chosen[0][0], chosen[-1][1]))
    return pages, bte


def plcf_bte(bte, first_page):
    """The bin table of pages numbered from first_page: their FC ranges,
    then the page numbers."""
    fcs = [b[0] for b in bte] + [bte[-1][1]]
    return struct.pack("<%dI" % len(fcs), *fcs) + struct.pack("<%dI" % len(bte), *range(first_page, first_page+len(bte)))


def write_cfb(streams):
    """A compound file of 512-byte sectors holding `streams`, (name, bytes)
    each, every one at least 4096 bytes long so none goes to the mini-stream."""
    sectors = []
    starts = []
    fat = []
    for name, data in streams:
        data = data + b"\0" * (-len(data) % 512)
        n = len(data)//512
        starts.append(len(fat))
        for k in range(n):
            fat.append(len(fat)+1 if k < n-1 else END)
        sectors.append(data)
    dir_sector = len(fat); fat.append(END)
    nfat, ndifat = 1, 0
    while True:
        ndifat = max(0, (nfat - 109 + 126)//127)
        need = (len(fat) + nfat + ndifat + 127)//128
        if need <= nfat: break
        nfat = need
    fat_first = len(fat)
    fat += [FATSECT]*nfat
    difat_first = len(fat)
    fat += [0xFFFFFFFC]*ndifat
    fat += [FREE]*(128*nfat - len(fat))
    fat_ids = list(range(fat_first, fat_first+nfat))
    difat_blob = b""
    rest = fat_ids[109:]
    for k in range(ndifat):
        chunk = rest[127*k:127*(k+1)]
        chunk = chunk + [FREE]*(127-len(chunk))
        nxt = difat_first+k+1 if k+1 < ndifat else END
        difat_blob += struct.pack("<128I", *chunk, nxt)
    def entry(name, kind, left, right, child, start, size):
        e = bytearray(128)
        nm = name.encode("utf-16-le")
        e[:len(nm)] = nm
        struct.pack_into("<HBBIII", e, 0x40, len(nm)+2, kind, 1, left, right, child)
        struct.pack_into("<IQ", e, 0x74, start, size)
        return bytes(e)
    # The root's child is the first name in directory order, each entry's
    # right sibling the next: a tree of black nodes leaning right.
    order = sorted(range(len(streams)), key=lambda k: (len(streams[k][0]), streams[k][0].upper()))
    d = entry("Root Entry", 5, NOSTREAM, NOSTREAM, order[0]+1, END, 0)
    ents = [None]*len(streams)
    for pos, k in enumerate(order):
        right = order[pos+1]+1 if pos+1 < len(order) else NOSTREAM
        ents[k] = entry(streams[k][0], 2, NOSTREAM, right, NOSTREAM, starts[k], len(streams[k][1]))
    directory = d + b"".join(ents)
    directory += b"\0"*(512-len(directory))
    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIIIII", header, 0x28, 0, nfat, dir_sector, 0, 4096, END, 0,
                     difat_first if ndifat else END, ndifat)
    difat = (fat_ids[:109] + [FREE]*109)[:109]
    struct.pack_into("<109I", header, 0x4C, *difat)
    return bytes(header) + b"".join(sectors) + directory + struct.pack("<%dI" % len(fat), *fat)[:512*nfat] + difat_blob


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    data = open(STORY, "rb").read()
    cfb = Cfb(data)
    word = bytearray(cfb.read("WordDocument"))
    flags = struct.unpack_from("<H", word, 0x0A)[0]
    table_name = "1Table" if flags & 0x0200 else "0Table"
    table = bytearray(cfb.read(table_name))
    # The body: 8-bit text in one piece, after the original stream.
    word += b"\0" * (-len(word) % 512)
    text_at = len(word)
    text = bytearray()
    chp_entries, pap_entries = [], []
    bold, italic = b"\x03\x35\x08\x01", b"\x03\x36\x08\x01"
    def run(s, prop=b""):
        start = text_at + len(text); text.extend(s.encode("latin-1"))
        chp_entries.append((start, text_at + len(text), prop))
    def para_end(istd, sprms=b""):
        pap_entries.append((para_end.start, text_at + len(text), grpprl_papx(istd, sprms)))
        para_end.start = text_at + len(text)
    para_end.start = text_at
    for i in range(count):
        if i % 50 == 0:
            run("Section %d %s\r" % (i//50, phrase(i, 3))); para_end(1)
        run(phrase(i, 6) + " "); run(phrase(i+1, 2), bold); run(" " + phrase(i+2, 5) + " ")
        run(phrase(i+3, 3), italic); run(" " + phrase(i+4, 4) + ".\r"); para_end(0)
        if i % 200 == 199:
            for r in range(5):
                for c in range(4):
                    run("t%d r%d c%d %s\x07" % (i, r, c, WORDS[(r+c+i) % len(WORDS)])); para_end(0, b"\x16\x24\x01")
                run("\x07"); para_end(0, b"\x16\x24\x01\x17\x24\x01")
    run("\r"); para_end(0)
    word += text
    word += b"\0" * (-len(word) % 512)
    chp_pages, chp_bte = fkp_pages(chp_entries, "chp")
    first_chp = len(word)//512
    word += b"".join(chp_pages)
    pap_pages, pap_bte = fkp_pages(pap_entries, "pap")
    first_pap = len(word)//512
    word += b"".join(pap_pages)
    # The piece table and the two bin tables go after the table stream.
    def append(blob):
        at = len(table); table.extend(blob); return at, len(blob)
    clx = b"\x02" + struct.pack("<I", 8+8) + struct.pack("<II", 0, len(text)) + struct.pack("<HIH", 0, (text_at*2) | 0x40000000, 0)
    clx_fc = append(clx)
    chpx_fc = append(plcf_bte(chp_bte, first_chp))
    papx_fc = append(plcf_bte(pap_bte, first_pap))
    # The FIB: where the text lies (also for readers that go by fcMin and
    # fcMac, so the complex flag is cleared), its length, the new tables.
    struct.pack_into("<II", word, 0x18, text_at, text_at + len(text))
    struct.pack_into("<H", word, 0x0A, flags & ~0x0004)
    csw = struct.unpack_from("<H", word, 0x20)[0]
    cslw_at = 0x22 + 2*csw
    cslw = struct.unpack_from("<H", word, cslw_at)[0]
    longs = cslw_at + 2
    struct.pack_into("<I", word, longs+12, len(text) - 1)
    for off in (16, 20, 28, 32, 36, 40):
        struct.pack_into("<I", word, longs+off, 0)
    pairs = longs + 4*cslw + 2
    def set_pair(index, fc_lcb):
        struct.pack_into("<II", word, pairs + 8*index, *fc_lcb)
    set_pair(33, clx_fc); set_pair(12, chpx_fc); set_pair(13, papx_fc)
    # Notes, annotations, headers and fields of the original are dropped.
    for index in (2, 3, 4, 5, 11, 16, 17, 18, 19):
        set_pair(index, (0, 0))
    table += b"\0" * max(0, 4096 - len(table))
    open(out, "wb").write(write_cfb([("WordDocument", bytes(word)), (table_name, bytes(table))]))


if __name__ == "__main__":
    main()

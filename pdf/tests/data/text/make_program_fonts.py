#!/usr/bin/python3
"""Writes prog_fonts.pdf: fonts whose text only their embedded program tells.

None of the fonts has a ToUnicode map, and none names a standard encoding, so
a reader must take the characters from the glyph names inside the font
programs (python3-fonttools builds them; every glyph is a plain box):

 1. a symbolic TrueType font with a (3,0) cmap: one code found as itself,
    the others at 0xF000 + code, names from 'post';
 2. the same program under an /Encoding dictionary without /BaseEncoding:
    its /Differences win, the other codes still come from the program;
 3. a TrueType font with only a (1,0) cmap, whose 'post' names are afii and
    uniXXXX names;
 4. a bare CFF program (FontFile3 /Type1C) with a custom encoding;
 5. an OpenType program with CFF outlines (FontFile3 /OpenType);
 6. a CIDFontType2 font with the Identity CMap: glyph ids named in 'post';
 7. the same without glyph names: the cmap read backwards gives the text;
 8. a CIDFontType0 font whose CFF program is not CID-keyed: names from its
    charset.

It also writes prog_fonts.expected.txt, the lines as the fonts spell them
(ligature glyphs spelled out as their letters).

Usage: make_program_fonts.py [OUTPUT_DIR]  (default: this script's directory)
"""

import io
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_0, cmap_format_4

ADVANCE = 600


def box_glyph(pen):
    pen.moveTo((50, 0))
    pen.lineTo((550, 0))
    pen.lineTo((550, 700))
    pen.lineTo((50, 700))
    pen.closePath()


def unique(names):
    seen = []
    for name in names:
        if name not in seen:
            seen.append(name)
    return seen


def truetype(names, subtables, keep_names=True):
    """A TrueType program with the glyphs NAMES (after .notdef) and the cmap
    SUBTABLES, a list of (platform, encoding, format, {code: name})."""
    order = [".notdef"] + unique(names)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(None)
        box_glyph(pen)
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (ADVANCE, 50) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupCharacterMap({})
    tables = []
    for platform, encoding, fmt, mapping in subtables:
        table = cmap_format_0(0) if fmt == 0 else cmap_format_4(4)
        table.platformID, table.platEncID, table.language = platform, encoding, 0
        table.cmap = dict(mapping)
        tables.append(table)
    fb.font["cmap"].tables = tables
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=keep_names)
    fb.setupNameTable({"familyName": "Boxes", "styleName": "Regular"})
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def cff_font(names, encoding=None, opentype=False):
    """A CFF program (bare, or inside OpenType when OPENTYPE) with the glyphs
    NAMES and, when given, a custom ENCODING {code: name}."""
    order = [".notdef"] + unique(names)
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(ADVANCE, None)
        box_glyph(pen)
        charstrings[name] = pen.getCharString()
    fb.setupCFF("Boxes-Regular", {"FullName": "Boxes Regular"}, charstrings, {})
    fb.setupHorizontalMetrics({name: (ADVANCE, 50) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupCharacterMap({})
    fb.setupOS2()
    fb.setupPost()
    fb.setupNameTable({"familyName": "Boxes", "styleName": "Regular"})
    top = fb.font["CFF "].cff.topDictIndex[0]
    if encoding:
        table = [".notdef"] * 256
        for code, name in encoding.items():
            table[code] = name
        top.Encoding = table
    out = io.BytesIO()
    fb.save(out)
    if opentype:
        return out.getvalue()
    from fontTools.ttLib import TTFont
    font = TTFont(io.BytesIO(out.getvalue()))
    bare = io.BytesIO()
    font["CFF "].cff.compile(bare, font)
    return bare.getvalue()


def stream(data, extra=b""):
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


def hex_codes(codes, width=1):
    return b"<" + b"".join(b"%0*X" % (2 * width, code) for code in codes) + b">"


class Pdf:
    def __init__(self):
        self.objects = {}

    def add(self, data):
        number = len(self.objects) + 1
        self.objects[number] = data
        return number

    def write(self, root):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number in sorted(self.objects):
            offsets[number] = len(out)
            out += b"%d 0 obj\n" % number + self.objects[number] + b"\nendobj\n"
        xref = len(out)
        count = max(self.objects) + 1
        out += b"xref\n0 %d\n0000000000 65535 f \n" % count
        for number in range(1, count):
            out += b"%010d 00000 n \n" % offsets[number]
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, root, xref)
        return bytes(out)


def descriptor(pdf, name, flags, file_key, program, subtype=None):
    extra = b" /Subtype /%s" % subtype if subtype else b""
    extra += b" /Length1 %d" % len(program) if file_key == b"FontFile2" else b""
    program_ref = pdf.add(stream(program, extra))
    return pdf.add(b"<< /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [0 -200 1000 800]"
                   b" /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /%s %d 0 R >>"
                   % (name, flags, file_key, program_ref))


def simple_font(pdf, subtype, name, flags, file_key, program, file_subtype=None, encoding=b""):
    desc = descriptor(pdf, name, flags, file_key, program, file_subtype)
    return pdf.add(b"<< /Type /Font /Subtype /%s /BaseFont /%s /FirstChar 0 /LastChar 255 /Widths [%s]"
                   b" /FontDescriptor %d 0 R%s >>" % (subtype, name, b" ".join([b"600"] * 256), desc, encoding))


def cid_font(pdf, subtype, name, file_key, program, file_subtype=None):
    desc = descriptor(pdf, name, 4, file_key, program, file_subtype)
    gid_map = b" /CIDToGIDMap /Identity" if subtype == b"CIDFontType2" else b""
    descendant = pdf.add(b"<< /Type /Font /Subtype /%s /BaseFont /%s /CIDSystemInfo << /Registry (Adobe)"
                         b" /Ordering (Identity) /Supplement 0 >> /FontDescriptor %d 0 R /DW 600%s >>"
                         % (subtype, name, desc, gid_map))
    return pdf.add(b"<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H"
                   b" /DescendantFonts [%d 0 R] >>" % (name, descendant))


def codes_for(names, first):
    """Codes first, first + 1, ... for the distinct names, in order."""
    return {name: first + i for i, name in enumerate(unique(names))}


def build():
    pdf = Pdf()
    lines = []  # (font resource name, shown bytes, expected text)
    fonts = {}

    # 1 and 2: a symbolic TrueType font, (3,0) cmap.
    names = ["quotedblleft", "Q", "u", "o", "t", "e", "d", "quotedblright", "space", "f", "i", "n",
             "endash", "c", "a", "eacute"]
    code = codes_for(names, 0x21)
    code["space"] = 0x20
    mapping = {(c if c == 0x20 else 0xF000 + c): name for name, c in code.items()}
    program = truetype(names, [(3, 0, 4, mapping)])
    fonts[b"F1"] = simple_font(pdf, b"TrueType", b"AAAAAA+BoxesSymbol", 4, b"FontFile2", program)
    text1 = ["quotedblleft", "Q", "u", "o", "t", "e", "d", "quotedblright", "space", "f", "i", "n", "e",
             "space", "endash", "space", "c", "a", "f", "eacute"]
    lines.append((b"F1", hex_codes(code[n] for n in text1), "\u201cQuoted\u201d fine \u2013 caf\u00e9"))
    fonts[b"F2"] = simple_font(pdf, b"TrueType", b"AAAAAB+BoxesSymbol", 4, b"FontFile2", program,
                               encoding=b" /Encoding << /Type /Encoding /Differences [33 /quotedblright] >>")
    text2 = ["quotedblleft", "Q", "u", "o", "t", "e", "d", "quotedblright"]
    lines.append((b"F2", hex_codes(code[n] for n in text2), "\u201dQuoted\u201d"))

    # 3: a (1,0) cmap only, names from 'post'.
    names = ["afii10017", "afii10018", "afii10019", "space", "uni0416", "germandbls", "oe"]
    code = codes_for(names, 1)
    program = truetype(names, [(1, 0, 0, {c: name for name, c in code.items()})])
    fonts[b"F3"] = simple_font(pdf, b"TrueType", b"AAAAAC+BoxesMac", 4, b"FontFile2", program)
    lines.append((b"F3", hex_codes(code[n] for n in names), "\u0410\u0411\u0412 \u0416\u00df\u0153"))

    # 4 and 5: CFF with a custom encoding, bare and inside OpenType.
    names = ["T", "h", "e", "space", "quoteleft", "n", "d", "quoteright", "emdash", "fi", "r", "s"]
    code = codes_for(names, 0x80)
    encoding = {c: name for name, c in code.items()}
    fonts[b"F4"] = simple_font(pdf, b"Type1", b"AAAAAD+BoxesCFF", 4, b"FontFile3",
                               cff_font(names, encoding), b"Type1C")
    text4 = ["T", "h", "e", "space", "quoteleft", "e", "n", "d", "quoteright", "emdash", "fi", "r", "s", "T"]
    lines.append((b"F4", hex_codes(code[n] for n in text4), "The \u2018end\u2019\u2014firsT"))
    fonts[b"F5"] = simple_font(pdf, b"Type1", b"AAAAAE+BoxesOTF", 4, b"FontFile3",
                               cff_font(names, encoding, opentype=True), b"OpenType")
    text5 = ["T", "h", "e", "n", "space", "emdash", "space", "d", "e", "s", "e", "r", "T"]
    lines.append((b"F5", hex_codes(code[n] for n in text5), "Then \u2014 deserT"))

    # 6 and 7: Identity CIDFontType2, glyph ids are CIDs.
    names = ["I", "d", "e", "n", "t", "i", "y", "space", "fi", "l"]
    gid = {name: i + 1 for i, name in enumerate(unique(names))}
    unicode_of = {"I": 0x49, "d": 0x64, "e": 0x65, "n": 0x6E, "t": 0x74, "i": 0x69, "y": 0x79,
                  "space": 0x20, "fi": 0xFB01, "l": 0x6C}
    cmap31 = {unicode_of[name]: name for name in unique(names)}
    program = truetype(names, [(3, 1, 4, cmap31)])
    fonts[b"F6"] = cid_font(pdf, b"CIDFontType2", b"AAAAAF+BoxesIdentity", b"FontFile2", program)
    text6 = ["I", "d", "e", "n", "t", "i", "t", "y", "space", "fi", "e", "l", "d"]
    lines.append((b"F6", hex_codes((gid[n] for n in text6), 2), "Identity field"))
    program = truetype(names, [(3, 1, 4, cmap31)], keep_names=False)
    fonts[b"F7"] = cid_font(pdf, b"CIDFontType2", b"AAAAAG+BoxesNoNames", b"FontFile2", program)
    text7 = ["t", "i", "d", "e", "space", "l", "i", "n", "e"]
    lines.append((b"F7", hex_codes((gid[n] for n in text7), 2), "tide line"))

    # 8: CIDFontType0 with a CFF program that has glyph names.
    names = ["N", "a", "m", "e", "d", "space", "g", "l", "y", "p", "h", "s"]
    gid = {name: i + 1 for i, name in enumerate(unique(names))}
    fonts[b"F8"] = cid_font(pdf, b"CIDFontType0", b"AAAAAH+BoxesNamed", b"FontFile3", cff_font(names),
                            b"CIDFontType0C")
    text8 = ["N", "a", "m", "e", "d", "space", "g", "l", "y", "p", "h", "s"]
    lines.append((b"F8", hex_codes((gid[n] for n in text8), 2), "Named glyphs"))

    content = b"".join(b"BT /%s 12 Tf 72 %d Td %s Tj ET\n" % (font, 740 - 24 * i, shown)
                       for i, (font, shown, _) in enumerate(lines))
    contents = pdf.add(stream(content))
    font_table = b" ".join(b"/%s %d 0 R" % (name, number) for name, number in fonts.items())
    pages = len(pdf.objects) + 2
    page = pdf.add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R"
                   b" /Resources << /Font << %s >> >> >>" % (pages, contents, font_table))
    assert pdf.add(b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page) == pages
    root = pdf.add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages)
    return pdf.write(root), "\n".join(text for _, _, text in lines) + "\n"


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    data, text = build()
    with open(os.path.join(out_dir, "prog_fonts.pdf"), "wb") as f:
        f.write(data)
    with open(os.path.join(out_dir, "prog_fonts.expected.txt"), "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Compares every glyph of two whole CFF fonts with fontTools: Latin Modern
Roman 10 (named) and Noto Sans CJK Regular (CID-keyed, 65,535 glyphs).

For each glyph: the name (none for the CID-keyed font), the advance (from
the charstring width; fontTools' hmtx) and the control box (ControlBoundsPen,
truncated towards zero). Our side is a small program compiled here against a
release build's libraries:

  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_TESTS=OFF
  cmake --build build/release --target zarn_font
  font/tests/data/cff/compare_all_glyphs.py [BUILD_DIR]

Not run by CI; it needs python3-fonttools, lmodern and fonts-noto-cjk.
"""

import math
import os
import subprocess
import sys
import tempfile

from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", ".."))
FONTS = [("/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf", 0),
         ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0)]

DUMPER = r'''
#include "font/src/cff/cff_font.h"
#include "font/src/cff/cff_lookup.h"
#include "font/src/cff/type2_charstring.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
using namespace zarn::font;
int main(int, char** argv) {
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto font = parse_cff(bytes);
    if (!font.ok()) { std::printf("error %s\n", font.error().message().c_str()); return 1; }
    const CffFont& f = font.value();
    for (std::size_t g = 0; g < f.num_glyphs; ++g) {
        auto name = cff_glyph_name(f, std::uint16_t(g));
        auto advance = cff_glyph_advance(f, std::uint16_t(g));
        auto outline = cff_glyph_outline(f, std::uint16_t(g));
        std::printf("%zu\t%.*s\t%d\t", g, name ? int(name->size()) : 4, name ? name->data() : "NONE",
                    advance ? int(*advance) : -1);
        if (outline)
            std::printf("%d %d %d %d\n", outline->bbox.x_min, outline->bbox.y_min, outline->bbox.x_max,
                        outline->bbox.y_max);
        else
            std::printf("none\n");
    }
}
'''


def build_dumper(build, tmp):
    source = os.path.join(tmp, "dump.cpp")
    binary = os.path.join(tmp, "dump")
    with open(source, "w") as f:
        f.write(DUMPER)
    subprocess.run(["g++", "-std=c++20", "-O2", "-I", ROOT, source, "-o", binary,
                    os.path.join(build, "font", "libzarn_font.a"), os.path.join(build, "core", "libzarn_core.a"),
                    "-licui18n", "-licuuc", "-licudata", "-lz", "-lcrypto"],
                   check=True)
    return binary


def expected(font):
    glyphs = font.getGlyphSet()
    hmtx = font["hmtx"]
    cid_keyed = font["CFF "].cff.topDictIndex[0].ROS is not None if hasattr(
        font["CFF "].cff.topDictIndex[0], "ROS") else False
    rows = []
    for name in font.getGlyphOrder():
        pen = ControlBoundsPen(glyphs)
        glyphs[name].draw(pen)
        box = "none" if pen.bounds is None else " ".join(str(int(math.trunc(v))) for v in pen.bounds)
        rows.append(("NONE" if cid_keyed else name, str(hmtx[name][0]), box))
    return rows


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release"))
    with tempfile.TemporaryDirectory() as tmp:
        dumper = build_dumper(build, tmp)
        for path, number in FONTS:
            font = TTFont(path, fontNumber=number, lazy=True)
            cff_path = os.path.join(tmp, "font.cff")
            with open(cff_path, "wb") as f:
                f.write(font.getTableData("CFF "))
            ours = subprocess.run([dumper, cff_path], check=True, capture_output=True, text=True).stdout
            ours = [line.split("\t")[1:] for line in ours.splitlines()]
            theirs = expected(font)
            counts = {"name": 0, "advance": 0, "box": 0}
            shown = 0
            for gid, (mine, other) in enumerate(zip(ours, theirs)):
                for field, a, b in zip(("name", "advance", "box"), mine, other):
                    if a == b:
                        counts[field] += 1
                    elif shown < 10:
                        print("  glyph %d %s: ours %s, fontTools %s" % (gid, field, a, b))
                        shown += 1
            total = len(theirs)
            print("%s: %d glyphs (ours %d); names %d, advances %d, boxes %d agree" % (
                os.path.basename(path), total, len(ours), counts["name"], counts["advance"], counts["box"]))


main()

#!/usr/bin/python3
"""Cuts three installed Type 1 fonts down to a few glyphs for the tests and
writes the expected values the tests check.

Needs t1utils (t1disasm, t1asm), python3-fonttools and the fonts below. The
subsets keep the clear text and the Private dictionary; the subroutines the
kept glyphs reach are renumbered from 0 (the first five, flex and hint
replacement, keep their numbers). Expected advances come from the .afm
files (fontTools where none exists), names and boxes from fontTools
(ControlBoundsPen over the subset, truncated towards zero), never from the
reader under test.

    font/tests/data/type1/make_type1_subsets.py
"""
import math
import os
import re
import subprocess
import tempfile

from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.t1Lib import T1Font

HERE = os.path.dirname(os.path.abspath(__file__))

SUBSETS = [
    # (source, afm, output, binary, glyphs)
    ("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
     "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm",
     "nimbus_sans_subset.pfa", False, ["space", "A", "Aacute", "O", "a", "B"]),
    ("/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
     "/usr/share/texmf/fonts/afm/public/lm/lmr10.afm",
     "lmr10_subset.pfb", True, ["A", "a", "g", "B"]),
    # Kerkis draws accented letters with seac and the Euro with flex; the
    # B of the others, and its Delta, replace hints.
    ("/usr/share/texlive/texmf-dist/fonts/type1/public/kerkis/Kerkis.pfb",
     "/usr/share/texlive/texmf-dist/fonts/afm/public/kerkis/Kerkis.afm",
     "kerkis_subset.pfb", True, ["C", "circumflex", "Ccircumflex", "Euro", "Delta"]),
]

FIXED_SUBRS = 5  # flex (0 to 2), hint replacement (3) and its caller (4)


def split_entries(lines, header_re):
    entries = {}
    order = []
    current = None
    for line in lines:
        m = header_re.match(line)
        if m:
            current = m.group(1)
            order.append(current)
            entries[current] = []
            continue
        if current is not None:
            entries[current].append(line)
            if line.strip().startswith("}"):
                current = None
    return order, entries


def called_subrs(body, hint_caller):
    """Subroutine numbers a body calls: the number before callsubr, and for
    hint replacement the number before that."""
    used = []
    for line in body:
        words = line.split()
        if not words or words[-1] != "callsubr" or len(words) < 2:
            continue
        index = int(words[-2])
        used.append(index)
        if index == hint_caller and len(words) >= 3:
            used.append(int(words[-3]))
    return used


def renumber(body, mapping, hint_caller):
    out = []
    for line in body:
        words = line.split()
        if words and words[-1] == "callsubr" and len(words) >= 2:
            index = int(words[-2])
            if index == hint_caller and len(words) >= 3:
                words[-3] = str(mapping[int(words[-3])])
            words[-2] = str(mapping[index])
            line = "\t" + " ".join(words)
        out.append(line)
    return out


def subset(source, output, binary, keep):
    text = subprocess.run(["t1disasm", source], capture_output=True, text=True, check=True,
                          encoding="latin-1").stdout
    lines = text.split("\n")
    subrs_at = next(i for i, l in enumerate(lines) if l.startswith("/Subrs "))
    chars_at = next(i for i, l in enumerate(lines) if re.match(r"^(\d+ index )?/CharStrings ", l))
    subr_order, subrs = split_entries(lines[subrs_at + 1:chars_at], re.compile(r"^dup (\d+) \{"))
    subrs = {int(k): v for k, v in subrs.items()}
    glyph_order, glyphs = split_entries(lines[chars_at + 1:], re.compile(r"^/(\S+) \{"))
    glyph_end = chars_at + 1
    for i in range(chars_at + 1, len(lines)):
        if lines[i].split()[:1] == ["end"]:
            glyph_end = i
            break
    kept = [".notdef"] + [g for g in glyph_order if g in keep]
    hint_caller = 4
    used = set(range(min(FIXED_SUBRS, len(subrs))))
    todo = [s for g in kept for s in called_subrs(glyphs[g], hint_caller)]
    while todo:
        s = todo.pop()
        if s in used or s not in subrs:
            continue
        used.add(s)
        todo.extend(called_subrs(subrs[s], hint_caller))
    mapping = {old: new for new, old in enumerate(sorted(used))}
    out = lines[:subrs_at]
    out.append(f"/Subrs {len(mapping)} array")
    for old in sorted(used):
        out.append(f"dup {mapping[old]} {{")
        out.extend(renumber(subrs[old], mapping, hint_caller))
    region = lines[subrs_at + 1:chars_at]
    last_close = max(i for i, l in enumerate(region) if l.strip().startswith("}"))
    out.extend(region[last_close + 1:])  # ND and what opens /CharStrings
    out.append(lines[chars_at].replace(re.search(r"/CharStrings (\d+)", lines[chars_at]).group(1),
                                       str(len(kept)), 1))
    for g in kept:
        out.append(f"/{g} {{")
        out.extend(renumber(glyphs[g], mapping, hint_caller))
    out.extend(lines[glyph_end:])
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="latin-1") as f:
        f.write("\n".join(out))
        temporary = f.name
    args = ["t1asm", "-b" if binary else "-a", temporary, os.path.join(HERE, output)]
    subprocess.run(args, check=True)
    os.unlink(temporary)
    return kept[1:]


def afm_widths(path):
    widths = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"C -?\d+ ; WX (\d+) ; N (\S+) ;", line)
            if m:
                widths[m.group(2)] = int(m.group(1))
    return widths


def expected_rows(output, afm):
    font = T1Font(os.path.join(HERE, output))
    font.parse()
    glyph_set = font.getGlyphSet()
    widths = afm_widths(afm) if os.path.exists(afm) else {}
    rows = []
    for name in font.font["CharStrings"].keys():
        if name == ".notdef":
            continue
        pen = ControlBoundsPen(glyph_set)
        glyph_set[name].draw(pen)
        advance = widths.get(name, int(glyph_set[name].width))
        box = "std::nullopt" if pen.bounds is None else \
            "GlyphBox{%d, %d, %d, %d}" % tuple(int(math.trunc(v)) for v in pen.bounds)
        rows.append(f'    {{"{output}", "{name}", {advance}, {box}}},')
    return rows


def main():
    rows = []
    for source, afm, output, binary, keep in SUBSETS:
        subset(source, output, binary, keep)
        rows.extend(expected_rows(output, afm))
    with open(os.path.join(HERE, "type1_subsets_expected.h"), "w") as f:
        f.write("// Written by make_type1_subsets.py: every glyph of the Type 1 subsets in\n"
                "// CharStrings order with its advance (.afm) and control box (fontTools).\n"
                "#pragma once\n\n#include \"font/src/types/glyph_outline.h\"\n\n#include <cstdint>\n"
                "#include <optional>\n\nnamespace zarn::font::test {\n\n"
                "struct Type1SubsetGlyph {\n    const char* file;\n    const char* name;\n"
                "    std::uint16_t advance;\n    std::optional<GlyphBox> box;\n};\n\n"
                "inline const Type1SubsetGlyph type1_subset_glyphs[] = {\n")
        f.write("\n".join(rows))
        f.write("\n};\n\n}  // namespace zarn::font::test\n")


if __name__ == "__main__":
    main()

// Written by make_type1_subsets.py: every glyph of the Type 1 subsets in
// CharStrings order with its advance (.afm) and control box (fontTools).
#pragma once

#include "font/src/types/glyph_outline.h"

#include <cstdint>
#include <optional>

namespace zarn::font::test {

// One row holds what a named glyph of one font file is expected to yield. The pointers refer to
// string literals, which live as long as the program.
struct Type1SubsetGlyph {
    const char* file;
    const char* name;
    std::uint16_t advance;
    // Least x, least y, greatest x and greatest y. It is empty for a glyph with nothing to draw:
    // space has no box but still an advance of 278.
    std::optional<GlyphBox> box;
};

// Being inline, the array is one object shared by all sources that include the header. Rows of one
// file stay together.
inline const Type1SubsetGlyph type1_subset_glyphs[] = {
    {"nimbus_sans_subset.pfa", "A", 667, GlyphBox{17, 0, 653, 729}},
    {"nimbus_sans_subset.pfa", "B", 667, GlyphBox{79, 0, 623, 729}},
    {"nimbus_sans_subset.pfa", "O", 778, GlyphBox{38, -23, 742, 741}},
    {"nimbus_sans_subset.pfa", "Aacute", 667, GlyphBox{17, 0, 653, 939}},
    {"nimbus_sans_subset.pfa", "a", 556, GlyphBox{42, -23, 535, 539}},
    {"nimbus_sans_subset.pfa", "space", 278, std::nullopt},
    {"lmr10_subset.pfb", "A", 750, GlyphBox{32, 0, 717, 716}},
    {"lmr10_subset.pfb", "a", 500, GlyphBox{32, -11, 483, 448}},
    {"lmr10_subset.pfb", "B", 708, GlyphBox{36, 0, 651, 683}},
    {"lmr10_subset.pfb", "g", 500, GlyphBox{28, -206, 485, 453}},
    {"kerkis_subset.pfb", "C", 740, GlyphBox{44, -13, 702, 694}},
    {"kerkis_subset.pfb", "Ccircumflex", 740, GlyphBox{44, -13, 702, 859}},
    {"kerkis_subset.pfb", "circumflex", 420, GlyphBox{68, 563, 352, 681}},
    {"kerkis_subset.pfb", "Delta", 600, GlyphBox{9, 0, 591, 681}},
    {"kerkis_subset.pfb", "Euro", 620, GlyphBox{17, -13, 582, 694}},
};

}  // namespace zarn::font::test

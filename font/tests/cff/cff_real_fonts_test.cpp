// Small subsets of two real fonts against the values fontTools gives for
// them: Latin Modern Roman (named glyphs, subroutines, flex) and Noto Sans
// CJK (CID-keyed, several Font DICTs).
#include "font/src/cff/cff_encoding.h"
#include "font/src/cff/cff_font.h"
#include "font/src/cff/cff_lookup.h"
#include "font/src/cff/type2_charstring.h"
#include "font/tests/data/cff/expected_glyphs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::font {
namespace cff_real_fonts_test {

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened gives an empty vector, not an error, so a wrong path first shows up in the caller's
// checks.
std::vector<std::uint8_t> read_fixture(const std::string& name) {
    std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/font/tests/data/cff/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps "no outline" apart from an empty box, so glyphs that draw nothing can be compared with the
// table too.
std::optional<GlyphBox> box_of(const std::optional<GlyphOutline>& outline) {
    if (!outline)
        return std::nullopt;
    return outline->bbox;
}

TEST(CffRealFonts, LatinModernGlyphsMatchFontTools) {
    auto font = parse_cff(read_fixture("lmroman10-regular.cff"));
    ASSERT_TRUE(font.ok()) << font.error().message();
    const CffFont& f = font.value();
    EXPECT_FALSE(f.is_cid);
    // Stops early when the fixture and the expected table describe different subsets, since the
    // loop looks up glyph ids taken from the table.
    ASSERT_EQ(f.num_glyphs, std::size(test::lmroman_glyphs));
    for (const test::ExpectedGlyph& expected : test::lmroman_glyphs) {
        EXPECT_EQ(cff_glyph_name(f, expected.glyph), expected.name) << expected.glyph;
        EXPECT_EQ(cff_glyph_by_name(f, expected.name), expected.glyph) << expected.name;
        EXPECT_EQ(cff_glyph_advance(f, expected.glyph), expected.advance) << expected.name;
        EXPECT_EQ(box_of(cff_glyph_outline(f, expected.glyph)), expected.box) << expected.name;
    }
    EXPECT_EQ(cff_glyph_for_char(f, U'A'), 1);
    EXPECT_EQ(cff_glyph_for_char(f, 0xE9), 8);     // eacute
    EXPECT_EQ(cff_glyph_for_char(f, U'B'), std::nullopt);
    EXPECT_EQ(cff_glyph_by_name(f, "a.sc"), 2);
    EXPECT_EQ(cff_hint_params(f), test::lmroman_hint_params);
}

TEST(CffRealFonts, NotoCjkGlyphsMatchFontTools) {
    auto font = parse_cff(read_fixture("notosanscjk.cff"));
    ASSERT_TRUE(font.ok()) << font.error().message();
    const CffFont& f = font.value();
    EXPECT_TRUE(f.is_cid);
    // With several Private records, widths and subroutines depend on the record the FDSelect picks
    // for a glyph, so a wrong choice would show in the advances and boxes below.
    EXPECT_GT(f.private_dicts.size(), 1u);
    ASSERT_EQ(f.num_glyphs, std::size(test::noto_cjk_glyphs));
    for (const test::ExpectedGlyph& expected : test::noto_cjk_glyphs) {
        EXPECT_EQ(cff_glyph_name(f, expected.glyph), std::nullopt) << expected.glyph;
        EXPECT_EQ(cff_gid_for_cid(f, expected.cid), expected.glyph) << expected.cid;
        EXPECT_EQ(cff_glyph_advance(f, expected.glyph), expected.advance) << expected.glyph;
        auto outline = cff_glyph_outline(f, expected.glyph);
        EXPECT_EQ(box_of(outline), expected.box) << expected.glyph;
        // The same glyph reached by CID must give the same box as by glyph id, which ties the
        // charset mapping to the outline code.
        EXPECT_EQ(box_of(cff_cid_glyph_outline(f, expected.cid)), expected.box) << expected.cid;
        // Glyph 0 is exempt; any other glyph with an outline must have collected stems in at least
        // one direction.
        if (outline && expected.glyph != 0) {
            EXPECT_FALSE(outline->hstems.empty() && outline->vstems.empty()) << expected.glyph;
        }
    }
    // The encoding is read from the program bytes, not from the parsed font, so the fixture is
    // loaded again.
    EXPECT_EQ(cff_program_encoding(read_fixture("notosanscjk.cff")), std::nullopt);
}

}  // namespace cff_real_fonts_test
}  // namespace zarn::font

// The TrueType reader on subsets of real fonts (font/tests/data/truetype,
// made by make_subsets.sh there); the expected values are fontTools'.
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_glyph_unicodes.h"
#include "font/src/ttf/truetype_hinting_glyph.h"
#include "font/src/ttf/truetype_outline.h"
#include "font/src/ttf/truetype_post_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::font {
namespace truetype_subset_test {

// Slurps the whole file as bytes. A file that can't be opened gives an empty vector rather than an
// error, so the tests check the parse result before they use the font.
std::vector<std::uint8_t> read_subset(const std::string& name) {
    std::ifstream in(ZARN_SOURCE_DIR "/font/tests/data/truetype/" + name, std::ios::binary);
    // Binary mode keeps the bytes free of newline translation. ZARN_SOURCE_DIR has to be a string
    // literal, since it is joined to the path by literal concatenation.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one character should map to. Contours and points are counted after composites are expanded.
struct GlyphFacts {
    char32_t c;
    std::uint16_t id;
    std::uint16_t advance;
    std::optional<GlyphBox> box;  // none for an empty glyph
    std::size_t contours;
    std::size_t points;
    // 0 leaves the hinting record unchecked, as for composites, which have none.
    std::size_t instructions;
};

std::size_t point_count(const GlyphOutline& outline) {
    std::size_t count = 0;
    for (const auto& contour : outline.contours)
        count += contour.size();
    return count;
}

// The ASSERTs return from this function only: the remaining glyphs are skipped, while the calling
// test goes on.
void expect_glyphs(const TrueTypeFont& font, const std::vector<GlyphFacts>& glyphs) {
    for (const GlyphFacts& g : glyphs) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << std::uint32_t(g.c));
        EXPECT_EQ(truetype_glyph_for_char(font.cmap, g.c), g.id);
        EXPECT_EQ(truetype_advance_width(font, g.id), g.advance);
        auto outline = truetype_glyph_outline(font, g.id);
        // Both must be present or both absent. This has to stop the function on a mismatch,
        // because the box is dereferenced below.
        ASSERT_EQ(outline.has_value(), g.box.has_value());
        if (!outline)
            continue;
        EXPECT_EQ(outline->bbox, *g.box);
        EXPECT_EQ(outline->contours.size(), g.contours);
        EXPECT_EQ(point_count(*outline), g.points);
        auto hinting = truetype_glyph_for_hinting(font, g.id);
        if (g.instructions > 0) {
            ASSERT_TRUE(hinting.has_value());
            EXPECT_EQ(hinting->instructions.size(), g.instructions);
            EXPECT_EQ(hinting->points.size(), g.points);
        }
    }
}

TEST(TrueTypeSubset, LiberationSans) {
    auto bytes = read_subset("liberation_sans_subset.ttf");
    auto parsed = parse_truetype(bytes);
    ASSERT_TRUE(parsed.ok());
    const TrueTypeFont& font = parsed.value();
    EXPECT_EQ(font.units_per_em, 2048);
    EXPECT_EQ(font.num_glyphs, 2336);
    EXPECT_EQ(font.num_h_metrics, 2336);
    EXPECT_FALSE(font.long_loca);  // indexToLocFormat 0
    EXPECT_EQ(font.maxp_limits, (MaxpLimits{16, 47, 92, 676}));
    EXPECT_EQ(font.fpgm.size(), 1972u);
    EXPECT_EQ(font.prep.size(), 835u);
    EXPECT_EQ(font.cvt.size(), 648u);
    // Two bytes make one value: 648 / 2 = 324.
    EXPECT_EQ(read_be_i16_values(font.cvt).size(), 324u);

    // U+00C1 has the 2 contours and 17 points of 'A' plus one contour of 6 points from the acute.
    expect_glyphs(font, {
                            {U' ', 3, 569, std::nullopt, 0, 0, 0},
                            {U'A', 36, 1366, GlyphBox{4, 0, 1362, 1409}, 2, 17, 91},
                            {0xC1, 131, 1366, GlyphBox{4, 0, 1362, 1776}, 3, 23, 0},
                        });
    // The composite: 'A' as it is, then the acute moved by (475, 0).
    auto outline = truetype_glyph_outline(font, 131);
    ASSERT_TRUE(outline.has_value());
    EXPECT_EQ(outline->contours[0][0], (OutlinePoint{1167, 0, true}));
    // 'A' fills contours 0 and 1, so the acute is contour 2. Its last point has x 186 before the
    // move: 186 + 475 = 661.
    EXPECT_EQ(outline->contours[2].back(), (OutlinePoint{661, 1530, true}));
    EXPECT_EQ(truetype_glyph_for_hinting(font, 131), std::nullopt);
    // No names: 'post' is format 3.
    EXPECT_TRUE(truetype_post_glyph_names(bytes).empty());
}

TEST(TrueTypeSubset, DejaVuSansMono) {
    auto bytes = read_subset("dejavu_sans_mono_subset.ttf");
    auto parsed = parse_truetype(bytes);
    ASSERT_TRUE(parsed.ok());
    const TrueTypeFont& font = parsed.value();
    EXPECT_EQ(font.num_glyphs, 5);
    EXPECT_EQ(font.num_h_metrics, 1);  // the others take the last long advance
    // With a single long metric, ids 1 to 4 all lie past the list and share 1233. The block's box
    // may exceed that advance on both sides, from -20 to 1253.
    expect_glyphs(font, {
                            {U' ', 1, 1233, std::nullopt, 0, 0, 0},
                            {U'A', 2, 1233, GlyphBox{37, 0, 1196, 1493}, 2, 11, 0},
                            {U'a', 3, 1233, GlyphBox{133, -29, 1059, 1147}, 2, 42, 0},
                            {0x2588, 4, 1233, GlyphBox{-20, -512, 1253, 1921}, 1, 4, 0},
                        });
    // Both lists are indexed by glyph id, so "space" stands at 1, the id checked above. In the
    // second list, 0 marks a glyph with no character.
    EXPECT_EQ(truetype_post_glyph_names(bytes), (std::vector<std::string>{".notdef", "space", "A", "a", "block"}));
    EXPECT_EQ(truetype_glyph_unicodes(bytes), (std::vector<char32_t>{0, U' ', U'A', U'a', 0x2588}));
}

}  // namespace truetype_subset_test
}  // namespace zarn::font

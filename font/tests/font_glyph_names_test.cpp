/*
 * Checks the pairs of code and glyph name read from simple and Type3 fonts, where an absent list
 * means that the font names no code.
 */
#include "font/src/font_glyph_names.h"

#include "font/tests/font_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace zarn::font {
namespace font_glyph_names_test {

// Gives an empty map for nullopt, and the later pair wins when a code comes twice. Reading a
// missing code with [] adds an empty name, so absence is tested with count.
std::map<int, std::string> as_map(const std::optional<std::vector<CodeGlyphName>>& pairs) {
    std::map<int, std::string> names;
    if (pairs)
        for (const auto& pair : *pairs)
            names[pair.code] = pair.name;
    return names;
}

TEST(SimpleFontGlyphNames, EncodingNamesWithDifferencesOnTop) {
    PdfFont font = test::simple_font(BuiltinEncoding::WinAnsiEncoding);
    auto names = as_map(simple_font_glyph_names(font));
    EXPECT_EQ(names[0x41], "A");
    EXPECT_EQ(names[0x80], "Euro");
    EXPECT_EQ(names[0x20], "space");
    EXPECT_EQ(names[0xA0], "nbspace");
    EXPECT_EQ(names.count(0xAD), 0u);  // U+00AD has no glyph-list name
    EXPECT_EQ(names.count(0x81), 0u);

    // Differences replace the encoding's names code by code and may name codes it leaves out, such
    // as 01.
    std::get<SimpleFont>(font.value).differences = {{0x41, "Alpha"}, {0x01, "f_i"}, {0x41, "Beta"}};
    names = as_map(simple_font_glyph_names(font));
    EXPECT_EQ(names[0x41], "Beta");  // the later pair wins
    EXPECT_EQ(names[0x01], "f_i");   // names are kept even when no rule resolves them here
}

TEST(SimpleFontGlyphNames, EmptyAndOtherKinds) {
    EXPECT_EQ(simple_font_glyph_names(test::simple_font(BuiltinEncoding::MacExpertEncoding)), std::nullopt);
    EXPECT_EQ(simple_font_glyph_names(test::composite_font("Identity-H")), std::nullopt);

    Type3Font type3;
    EXPECT_EQ(simple_font_glyph_names(PdfFont{type3}), std::nullopt);
    type3.glyph_names = {{7, "square"}, {1, "circle"}};
    auto names = simple_font_glyph_names(PdfFont{type3});
    // as_map would hide a nullopt as an empty map, so presence is checked first.
    ASSERT_TRUE(names);
    EXPECT_EQ(as_map(names), (std::map<int, std::string>{{1, "circle"}, {7, "square"}}));
}

}  // namespace font_glyph_names_test
}  // namespace zarn::font

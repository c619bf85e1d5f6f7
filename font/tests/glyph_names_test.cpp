#include "font/src/glyph_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zarn::font {
namespace glyph_names_test {

TEST(GlyphNameToUnicode, ResolvesInRuleOrder) {
    struct Case {
        std::string_view name;
        std::optional<char32_t> expected;
    };
    const Case cases[] = {
        // The glyph list comes first, even for names that look like later forms.
        {"A", U'A'},
        {"z", U'z'},
        {"union", 0x222A},
        {"uacute", 0x00FA},
        {"ffi", 0xFB03},
        {"fi", 0xFB01},
        {"nbspace", 0x00A0},
        {"Delta", 0x2206},
        {"zeta", 0x03B6},
        // Underscore ligature names of exactly these spellings.
        {"f_f", 0xFB00},
        {"f_i", 0xFB01},
        {"f_l", 0xFB02},
        {"s_t", 0xFB06},
        {"f_f_i", 0xFB03},
        {"f_f_l", 0xFB04},
        {"f_t", std::nullopt},
        // "uni" with 4 to 6 hex digits, either case.
        {"uni0041", U'A'},
        {"uni00e9", 0x00E9},
        {"uni10FFFF", 0x10FFFF},
        {"uniD800", std::nullopt},   // a surrogate ends the search
        {"uni110000", std::nullopt},  // beyond Unicode ends the search
        {"uni00410042", std::nullopt},  // 8 digits: neither form, no math name
        {"uni004", std::nullopt},
        {"Uni0041", std::nullopt},  // case matters
        // "u" with 4 to 6 hex digits.
        {"u1F600", 0x1F600},
        {"u0041", U'A'},
        {"uD83D", std::nullopt},
        {"u004", std::nullopt},
        {"u0041G", std::nullopt},
        {"u1234567", std::nullopt},
        // The math names come last.
        {"mapsto", 0x21A6},
        {"dotlessj", 0x0237},
        {"wreathproduct", 0x2240},
        {"", std::nullopt},
        {"notaglyph", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(glyph_name_to_unicode(c.name), c.expected);
    }
}

TEST(GlyphListSearch, FindsExactNamesOnly) {
    EXPECT_EQ(glyph_list_search("Euro"), 0x20AC);
    EXPECT_EQ(glyph_list_search("SF010000"), 0x250C);
    EXPECT_EQ(glyph_list_search("H18533"), 0x25CF);
    EXPECT_EQ(glyph_list_search("mapsto"), std::nullopt);  // a math name only
    EXPECT_EQ(glyph_list_search("EURO"), std::nullopt);
    EXPECT_EQ(math_glyph_name_to_unicode("mapsto"), 0x21A6);
    EXPECT_EQ(math_glyph_name_to_unicode("union"), std::nullopt);
}

// The whole Adobe Glyph List: the afii names of Cyrillic, Hebrew and the
// symbols that TeX and Ghostscript fonts use, and the descriptive names,
// read by name; the reverse search still answers from the first list only.
TEST(GlyphListSearch, ReadsTheWholeAdobeGlyphList) {
    struct Case {
        std::string_view name;
        char32_t expected;
    };
    const Case cases[] = {
        {"afii10017", 0x0410},  // Cyrillic A
        {"afii10066", 0x0431},  // Cyrillic be
        {"afii57664", 0x05D0},  // Hebrew alef
        {"afii61352", 0x2116},  // numero sign
        {"Acyrillic", 0x0410},
        {"shinhebrew", 0x05E9},
        {"Deltagreek", 0x0394},
        {"Delta", 0x2206},  // the first list keeps its answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(glyph_list_search(c.name), c.expected);
        EXPECT_EQ(glyph_name_to_unicode(c.name), c.expected);
    }
    EXPECT_EQ(glyph_list_name(0x0410), std::nullopt);
    EXPECT_EQ(glyph_list_search("afii"), std::nullopt);
}

TEST(GlyphListName, SearchesByCodePoint) {
    struct Case {
        char32_t code_point;
        std::optional<std::string_view> expected;
    };
    const Case cases[] = {
        {U'A', "A"},        {0x20AC, "Euro"}, {0xFB01, "fi"},          {0x00A0, "nbspace"},
        {0x2126, "Omega"},  {0x0020, "space"}, {0x00AD, std::nullopt}, {0x0000, std::nullopt},
        {0x10FFFF, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::uint32_t(c.code_point));
        EXPECT_EQ(glyph_list_name(c.code_point), c.expected);
    }
}

}  // namespace glyph_names_test
}  // namespace zarn::font

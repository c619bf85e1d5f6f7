/*
 * Checks the width tables that standard14_widths returns for a font name; a table is indexed by
 * character code, and in the Latin ones a code without a character has width 0. A few rows are
 * pinned by value and names are tested for exact matching. Whole tables are then swept against two
 * other sources: the WinAnsi encoding for which codes need a width, and the Liberation advances
 * for the widths themselves. An unknown name gives null, so tests that read a table assert the
 * pointer first.
 */
#include "font/src/standard14.h"

#include "font/src/builtin_encoding.h"
#include "font/tests/data/liberation_widths_data.h"

#include <gtest/gtest.h>

#include <set>

namespace zarn::font {
namespace standard14_test {

TEST(Standard14Widths, TellingRows) {
    struct Case {
        std::string_view font;
        int code;
        std::uint16_t width;
    };
    // Codes 160 and 173 take the widths of the space and the hyphen, so Times-Roman has 250 at
    // both 32 and 160. The rows with width 0 are codes that have no character, such as 31, 127 and
    // 0x81.
    const Case cases[] = {
        {"Times-Roman", ' ', 250},     {"Times-Roman", 'A', 722},    {"Times-Roman", 'a', 444},
        {"Helvetica", ' ', 278},       {"Helvetica", 'A', 667},      {"Helvetica", 'a', 556},
        {"Symbol", 34, 713},           {"Symbol", 160, 750},         {"ZapfDingbats", 33, 974},
        {"Times-Roman", 128, 500},     {"Times-BoldItalic", 128, 500}, {"Helvetica-Bold", 128, 556},
        {"Courier", 128, 600},         {"Times-Roman", 160, 250},    {"Times-Roman", 173, 333},
        {"Helvetica", 160, 278},       {"Times-Bold", 'A', 722},     {"Times-Italic", 'a', 500},
        {"Helvetica-Bold", 'a', 556},  {"Times-Roman", 0x81, 0},     {"Times-Roman", 127, 0},
        {"Times-Roman", 31, 0},        {"Courier", 0x9D, 0},         {"Symbol", 'A', 722},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.font << " code " << c.code);
        const WidthTable* table = standard14_widths(c.font);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ((*table)[c.code], c.width);
    }
}

TEST(Standard14Widths, NamesMatchExactly) {
    struct Case {
        std::string_view name;
        std::string_view same_table_as;  // empty: no table
    };
    const Case cases[] = {
        {"Helvetica-Oblique", "Helvetica"},
        {"Helvetica-BoldOblique", "Helvetica-Bold"},
        {"Courier-Bold", "Courier"},
        {"Courier-Oblique", "Courier"},
        {"Courier-BoldOblique", "Courier"},
        {"Arial", ""},
        {"Helvetica,Bold", ""},
        {"ABCDEF+Helvetica", ""},
        {"helvetica", ""},
        {"Times", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pointers are compared, so an alias must return the very table of its base font, not an
        // equal copy. An empty second column expects null without a lookup.
        const WidthTable* expected = c.same_table_as.empty() ? nullptr : standard14_widths(c.same_table_as);
        EXPECT_EQ(standard14_widths(c.name), expected);
    }
}

TEST(Standard14Widths, LatinTablesCoverEveryWinAnsiCode) {
    for (std::string_view name : {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Helvetica",
                                  "Helvetica-Bold", "Courier"}) {
        const WidthTable* table = standard14_widths(name);
        ASSERT_NE(table, nullptr);
        for (int code = 0; code < 256; ++code) {
            SCOPED_TRACE(::testing::Message() << name << " code " << code);
            bool has_char = builtin_encoding_char(BuiltinEncoding::WinAnsiEncoding, std::uint8_t(code)).has_value();
            // This works both ways: a character without a width fails, and so does a width at an
            // unassigned code such as 0x81.
            EXPECT_EQ((*table)[code] != 0, has_char);
            if (name == "Courier" && has_char) {
                EXPECT_EQ((*table)[code], 600);
            }
        }
    }
}

// The Liberation fonts share the metrics of the standard fonts, so their
// advances (rounded to 1000 units) cross-check the tables, the fixed Euro
// widths included. The serif and sans fonts differ, by design of their
// glyphs, at macron (0xAF, drawn as the wide overline), plusminus (0xB1) and
// divide (0xF7), and all but Liberation Serif Bold Italic at mu (0xB5).
TEST(Standard14Widths, AgreeWithLiberationAdvances) {
    const std::set<int> known_differences = {0xAF, 0xB1, 0xB5, 0xF7};
    for (const auto* liberation : test::liberation_fonts) {
        const WidthTable* table = standard14_widths(liberation->standard_name);
        ASSERT_NE(table, nullptr) << liberation->standard_name;
        int agreeing = 0;
        for (int code = 0; code < 256; ++code) {
            if (liberation->widths[code] == 0 || known_differences.count(code))
                continue;
            SCOPED_TRACE(::testing::Message() << liberation->standard_name << " code " << code);
            EXPECT_EQ((*table)[code], liberation->widths[code]);
            ++agreeing;
        }
        // Counts the codes compared, so that the skips above cannot hollow out the test unnoticed:
        // 95 for 0x20 to 0x7E, 27 assigned in 0x80 to 0x9F and 96 from 0xA0, less the 4 known
        // differences, makes 214.
        EXPECT_EQ(agreeing, 95 + 27 + 96 - int(known_differences.size()));
    }
}

}  // namespace standard14_test
}  // namespace zarn::font

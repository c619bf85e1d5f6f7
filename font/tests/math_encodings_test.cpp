/*
 * Checks which math encoding a font name selects and which character that encoding gives for a
 * code. The first test covers the choice alone, including the names that select nothing. The
 * second sends a font name through the same lookup and then asks the chosen table for single
 * codes, so a wrong choice there also shows up as wrong characters.
 */
#include "font/src/math_encodings.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace math_encodings_test {

TEST(MathEncodingForFont, ChoosesByPrefixAfterSubsetTag) {
    struct Case {
        std::string_view font_name;
        std::string_view table;  // empty: none
    };
    // The prefix must match whole and in upper case: "CMM" and "cmmi10" find nothing, while
    // "CMMIB10" still starts with CMMI. A tag before the plus sign is skipped when it has six
    // letters, so "ABCDEF+CMMI10" matches and "XYZ+CMMI10" does not.
    const Case cases[] = {
        {"CMMI10", "CMMI"},      {"CMMIB10", "CMMI"},     {"ABCDEF+CMSY7", "CMSY"}, {"ABCDEF+CMMI10", "CMMI"},
        {"CMEX10", "CMEX"},      {"MSBM10", "MSBM"},      {"cmmi10", ""},           {"XYZ+CMMI10", ""},
        {"CMM", ""},             {"", ""},                {"CMR10", ""},            {"ABCDEF+CMM", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font_name);
        const MathEncoding* table = math_encoding_for_font(c.font_name);
        if (c.table.empty()) {
            EXPECT_EQ(table, nullptr);
        } else {
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->name, c.table);
        }
    }
}

TEST(MathEncodingForFont, TableRows) {
    struct Case {
        std::string_view font;
        std::uint8_t code;
        std::optional<char32_t> expected;
    };
    // Many rows sit at the edges of runs. In CMMI10 code 24 gives 0x03BE but 25 gives 0x03C0, so
    // one fixed offset cannot produce the Greek letters. Codes above 127, such as 200, must give
    // no character.
    const Case cases[] = {
        {"CMMI10", 0, 0x0393},   {"CMMI10", 10, 0x03A9},  {"CMMI10", 11, 0x03B1},  {"CMMI10", 24, 0x03BE},
        {"CMMI10", 25, 0x03C0},  {"CMMI10", 27, 0x03C3},  {"CMMI10", 33, 0x03C9},  {"CMMI10", 34, 0x025B},
        {"CMMI10", 43, 0x21C1},  {"CMMI10", 44, std::nullopt}, {"CMMI10", 47, std::nullopt},
        {"CMMI10", 48, U'0'},    {"CMMI10", 64, 0x2202},  {"CMMI10", 65, U'A'},    {"CMMI10", 96, 0x2113},
        {"CMMI10", 122, U'z'},   {"CMMI10", 124, 0x0237}, {"CMMI10", 126, 0x2192},
        {"CMMI10", 127, std::nullopt}, {"CMMI10", 200, std::nullopt},
        {"CMSY10", 0, 0x2212},   {"CMSY10", 8, 0x2295},   {"CMSY10", 12, 0x2299},  {"CMSY10", 13, 0x25CB},
        {"CMSY10", 54, 0x0338},  {"CMSY10", 64, 0x2135},  {"CMSY10", 90, U'Z'},    {"CMSY10", 91, 0x222A},
        {"CMSY10", 106, 0x007C}, {"CMSY10", 127, 0x2660},
        {"CMEX10", 0, U'('},     {"CMEX10", 15, U'\\'},   {"CMEX10", 16, U'('},    {"CMEX10", 63, U'\\'},
        {"CMEX10", 64, std::nullopt}, {"CMEX10", 80, 0x2211}, {"CMEX10", 95, 0x2228}, {"CMEX10", 96, 0x2210},
        {"CMEX10", 97, 0x2210},  {"CMEX10", 98, std::nullopt}, {"CMEX10", 112, 0x221A},
        {"CMEX10", 113, std::nullopt},
        {"MSBM10", 64, std::nullopt}, {"MSBM10", 65, U'A'}, {"MSBM10", 67, 0x2102}, {"MSBM10", 72, 0x210D},
        {"MSBM10", 78, 0x2115},  {"MSBM10", 80, 0x2119},  {"MSBM10", 81, 0x211A},  {"MSBM10", 82, 0x211D},
        {"MSBM10", 90, 0x2124},  {"MSBM10", 89, U'Y'},    {"MSBM10", 91, std::nullopt},
    };
    for (const auto& c : cases) {
        // Without the cast the 8-bit code would be printed as a character.
        SCOPED_TRACE(::testing::Message() << c.font << " code " << int(c.code));
        const MathEncoding* table = math_encoding_for_font(c.font);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->at(c.code), c.expected);
    }
}

}  // namespace math_encodings_test
}  // namespace zarn::font

/*
 * Pins the code-to-character tables of the built-in encodings, the lookup from encoding names to
 * enum values and display names, and the glyph names of StandardEncoding. Chosen codes are checked
 * one by one, and a second test counts the mapped codes of whole tables, so that a row added or
 * lost outside the samples also shows up. The tests share no state and can run in any order.
 */
#include "font/src/builtin_encoding.h"

#include <gtest/gtest.h>

#include <optional>

namespace zarn::font {
namespace builtin_encoding_test {

using enum BuiltinEncoding;

// Many rows sit where the encodings part ways: 0x80 is the euro sign in WinAnsi but U+00C4 in
// MacRoman, and 0x27 and 0x60 give curly quotes in StandardEncoding. MacExpert and Unknown answer
// none even for 0x41.
TEST(BuiltinEncodingChar, SampleRows) {
    struct Case {
        BuiltinEncoding encoding;
        std::uint8_t code;
        std::optional<char32_t> expected;
    };
    const Case cases[] = {
        {WinAnsiEncoding, 0x41, U'A'},
        {WinAnsiEncoding, 0x80, 0x20AC},
        {WinAnsiEncoding, 0x81, std::nullopt},
        {WinAnsiEncoding, 0x8D, std::nullopt},
        {WinAnsiEncoding, 0x8F, std::nullopt},
        {WinAnsiEncoding, 0x90, std::nullopt},
        {WinAnsiEncoding, 0x9D, std::nullopt},
        {WinAnsiEncoding, 0x93, 0x201C},
        {WinAnsiEncoding, 0x9F, 0x0178},
        {WinAnsiEncoding, 0xA0, 0x00A0},
        {WinAnsiEncoding, 0xFF, 0x00FF},
        {WinAnsiEncoding, 0x1F, std::nullopt},
        {WinAnsiEncoding, 0x7F, std::nullopt},
        {MacRomanEncoding, 0x41, U'A'},
        {MacRomanEncoding, 0x80, 0x00C4},
        {MacRomanEncoding, 0x81, 0x00C5},
        {MacRomanEncoding, 0xBD, 0x2126},  // the ohm sign, not capital omega
        {MacRomanEncoding, 0xCA, 0x00A0},
        {MacRomanEncoding, 0xDB, 0x20AC},
        {MacRomanEncoding, 0xDE, 0xFB01},
        {MacRomanEncoding, 0xDF, 0xFB02},
        {MacRomanEncoding, 0xF0, 0xF8FF},
        {MacRomanEncoding, 0xFF, 0x02C7},
        {MacRomanEncoding, 0x1F, std::nullopt},
        {MacRomanEncoding, 0x7F, std::nullopt},
        {StandardEncoding, 0x30, U'0'},
        {StandardEncoding, 0x41, U'A'},
        {StandardEncoding, 0x7A, U'z'},
        {StandardEncoding, 0x27, 0x2019},
        {StandardEncoding, 0x60, 0x2018},
        {StandardEncoding, 0xA4, 0x2044},
        {StandardEncoding, 0xA8, 0x00A4},
        {StandardEncoding, 0xA9, 0x0027},
        {StandardEncoding, 0xAE, 0xFB01},
        {StandardEncoding, 0xAF, 0xFB02},
        {StandardEncoding, 0xB4, 0x00B7},
        {StandardEncoding, 0xBF, 0x00BF},
        {StandardEncoding, 0xC1, 0x0060},
        {StandardEncoding, 0xC2, 0x00B4},
        {StandardEncoding, 0xF5, 0x0131},
        {StandardEncoding, 0x7F, std::nullopt},
        {StandardEncoding, 0xA0, std::nullopt},
        {StandardEncoding, 0xC0, std::nullopt},
        {MacExpertEncoding, 0x41, std::nullopt},
        {UnknownEncoding, 0x41, std::nullopt},
    };
    for (const auto& c : cases) {
        // The casts make the trace print numbers; a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(::testing::Message() << int(c.encoding) << " code " << int(c.code));
        EXPECT_EQ(builtin_encoding_char(c.encoding, c.code), c.expected);
    }
}

TEST(BuiltinEncodingChar, WholeTablesHaveTheirShape) {
    int win_ansi = 0, mac_roman = 0, standard = 0;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(builtin_encoding_char(MacExpertEncoding, std::uint8_t(code)), std::nullopt);
        win_ansi += builtin_encoding_char(WinAnsiEncoding, std::uint8_t(code)).has_value();
        mac_roman += builtin_encoding_char(MacRomanEncoding, std::uint8_t(code)).has_value();
        standard += builtin_encoding_char(StandardEncoding, std::uint8_t(code)).has_value();
        // StandardEncoding is left out of this check because it departs from ASCII at 0x27 and
        // 0x60.
        if (code >= 32 && code < 127) {
            EXPECT_EQ(builtin_encoding_char(WinAnsiEncoding, std::uint8_t(code)), char32_t(code));
            EXPECT_EQ(builtin_encoding_char(MacRomanEncoding, std::uint8_t(code)), char32_t(code));
        }
    }
    // 95 codes from 0x20 to 0x7E, 27 of the 32 from 0x80 to 0x9F (five are unmapped), and all 96
    // from 0xA0 up.
    EXPECT_EQ(win_ansi, 95 + 27 + 96);
    EXPECT_EQ(mac_roman, 95 + 128);
    EXPECT_EQ(standard, 149);
}

// Names match by exact case, so the lower-case spelling is unknown, and the unknown encoding is
// displayed as "BuiltIn".
TEST(BuiltinEncoding, NamesAndDisplayNames) {
    struct Case {
        std::string_view name;
        BuiltinEncoding encoding;
        std::string_view display;
    };
    const Case cases[] = {
        {"WinAnsiEncoding", WinAnsiEncoding, "WinAnsi"},       {"MacRomanEncoding", MacRomanEncoding, "MacRoman"},
        {"MacExpertEncoding", MacExpertEncoding, "MacExpert"}, {"StandardEncoding", StandardEncoding, "Standard"},
        {"winansiencoding", UnknownEncoding, "BuiltIn"},       {"Identity-H", UnknownEncoding, "BuiltIn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(builtin_encoding_from_name(c.name), c.encoding);
        EXPECT_EQ(builtin_encoding_display_name(c.encoding), c.display);
    }
}

// Codes 39 and 96 are 0x27 and 0x60, so these names have to agree with the curly quotes the
// character table gives for them.
TEST(StandardEncodingName, PlacesGlyphNames) {
    EXPECT_EQ(standard_encoding_name(39), "quoteright");
    EXPECT_EQ(standard_encoding_name(96), "quoteleft");
    EXPECT_EQ(standard_encoding_name(0xE1), "AE");
    EXPECT_EQ(standard_encoding_name(0xFB), "germandbls");
    EXPECT_EQ(standard_encoding_name(31), std::nullopt);
    EXPECT_EQ(standard_encoding_name(0xFC), std::nullopt);
}

}  // namespace builtin_encoding_test
}  // namespace zarn::font

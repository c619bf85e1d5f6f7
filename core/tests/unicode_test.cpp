#include "core/src/unicode.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::core {
namespace unicode_test {

TEST(Unicode, NfcComposesCanonicallyButKeepsCompatibilityCharacters) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"e\xcc\x81", "\xc3\xa9"},                   // e + combining acute
        {"\xc3\xa9", "\xc3\xa9"},                     // already composed
        {"\xef\xac\x81", "\xef\xac\x81"},             // ligature fi stays
        {"\xef\xbc\xa1", "\xef\xbc\xa1"},             // full-width A stays
        {"A\xcc\xa3\xcc\x87", "\xe1\xba\xa0\xcc\x87"},  // marks reordered, then composed
        {"", ""},
        {"na\xc3\xafve \xcb\xbf", "na\xc3\xafve \xcb\xbf"},  // Latin-1 and U+02FF only
        {"\xc3\xaf" "a\xcc\x80", "\xc3\xaf\xc3\xa0"},  // Latin-1, then a + grave (U+0300)
        {"\xc3\xa9\xcd\x81", "\xc3\xa9\xcc\x81"},  // U+0341 is a singleton of U+0301
        {"\xe2\x84\xab", "\xc3\x85"},                // angstrom sign, a singleton
        {"\xc3\xa9\xc3", "\xc3\xa9\xc3"},           // cut-off sequence passed through
        {"\xc0\x80\xc3\xa9", "\xc0\x80\xc3\xa9"},     // overlong NUL passed through
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_nfc(c.input), c.expected);
}

TEST(Unicode, NfcLeavesEveryCodePointBelowCombiningMarksAlone) {
    // Text of code points below U+0300 only is returned without asking the
    // normaliser; a leading CJK character makes it ask, to check that
    // none of them decomposes or composes with its neighbours.
    std::string text = "\xe4\xb8\x80";
    for (char32_t c = 1; c < 0x300; ++c) {
        append_utf8(text, c);
        text += 'e';
        append_utf8(text, c);
    }
    EXPECT_EQ(normalize_nfc(text), text);
}

TEST(Unicode, WhiteSpaceTrimUsesTheUnicodeProperty) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {" \t a b \n", "a b"},
        {"\xc2\xa0x\xe3\x80\x80", "x"},  // no-break space, ideographic space
        {"\xe2\x80\x8bx", "\xe2\x80\x8bx"},  // zero-width space is not White_Space
        {"   ", ""},
        {"\xff x \xff", "\xff x \xff"},  // ill-formed bytes are not white space
        {" \xc2\xa0\t\xc3\xa9 x\xe3\x80\x80 \n", "\xc3\xa9 x"},  // ASCII and other spaces mixed
        {"", ""},
        {"x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trim_white_space(c.input), c.expected);
}

// The character tests answer for ASCII without the character database;
// every code point must get the database's answer all the same.
TEST(Unicode, LetterAndWhiteSpaceTestsAgreeWithTheCharacterDatabase) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!is_scalar_value(c))
            continue;
        ASSERT_EQ(is_letter(c), bool(u_isalpha(UChar32(c)))) << std::hex << std::uint32_t(c);
        ASSERT_EQ(is_white_space(c), bool(u_isUWhiteSpace(UChar32(c)))) << std::hex << std::uint32_t(c);
    }
}

TEST(Unicode, NextCodePointReplacesIllFormedSequencesOneByteAtATime) {
    std::string text = "a\xc3\xa9\xe0\x80\x80\xf0\x9f\x98\x80\xc3";
    std::size_t position = 0;
    std::u32string decoded;
    while (position < text.size())
        decoded += next_code_point(text, position);
    EXPECT_EQ(decoded, (std::u32string{U'a', U'\u00e9', 0xfffd, 0xfffd, 0xfffd, U'\U0001F600', 0xfffd}));
}

TEST(Unicode, EncodeUtf8WritesEachLengthAndReplacesNonScalarValues) {
    struct Case {
        char32_t code_point;
        std::string expected;
    };
    const Case cases[] = {
        {0x0000, std::string(1, '\0')},
        {0x007F, "\x7f"},
        {0x0080, "\xc2\x80"},
        {0x07FF, "\xdf\xbf"},
        {0x0800, "\xe0\xa0\x80"},
        {0xD7FF, "\xed\x9f\xbf"},
        {0xD800, "\xef\xbf\xbd"},  // surrogates have no UTF-8 form
        {0xDFFF, "\xef\xbf\xbd"},
        {0xE000, "\xee\x80\x80"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
        {0x110000, "\xef\xbf\xbd"},  // past the last code point
        {0xFFFFFFFF, "\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        char bytes[4] = {};
        std::size_t length = encode_utf8(c.code_point, bytes);
        EXPECT_EQ(std::string(bytes, length), c.expected) << std::hex << std::uint32_t(c.code_point);
        std::string appended = "x";
        append_utf8(appended, c.code_point);
        EXPECT_EQ(appended, "x" + c.expected) << std::hex << std::uint32_t(c.code_point);
        // Whatever was written reads back as the scalar value, or U+FFFD.
        std::size_t position = 0;
        char32_t read_back = next_code_point(c.expected, position);
        EXPECT_EQ(position, c.expected.size());
        bool scalar = c.code_point <= 0x10FFFF && (c.code_point < 0xD800 || c.code_point > 0xDFFF);
        EXPECT_EQ(read_back, scalar ? c.code_point : 0xFFFD);
    }
}

TEST(Unicode, ToValidUtf8ReplacesOnlyIllFormedSequences) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"Name", "Name"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"a\xff" "b", "a\xef\xbf\xbd" "b"},
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // a replacement character in the input stays one
        {"\xc3", "\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_valid_utf8(c.input), c.expected);
}

TEST(Unicode, StrongDirectionOfLettersOnly) {
    EXPECT_EQ(strong_direction(U'a'), StrongDirection::left_to_right);
    EXPECT_EQ(strong_direction(U'\u05D0'), StrongDirection::right_to_left);  // Hebrew alef (R)
    EXPECT_EQ(strong_direction(U'\u0628'), StrongDirection::right_to_left);  // Arabic beh (AL)
    for (char32_t c : {U'1', U' ', U'.', U'\u0661', U'\u0301'})  // digits, neutrals, a mark
        EXPECT_EQ(strong_direction(c), StrongDirection::none) << std::hex << std::uint32_t(c);
}

TEST(Unicode, DisplayToLogicalRunsReadDisplayedLinesInWritingOrder) {
    struct Case {
        std::u32string display;
        bool right_to_left_paragraph;
        std::vector<BidiRun> runs;
    };
    const Case cases[] = {
        {U"", true, {}},
        {U"plain text", false, {{0, 10, false}}},
        // "shalom olam." drawn from the right: one run, read backwards.
        {U".\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9", true, {{0, 10, true}}},
        // Arabic "kataba 15": the number, drawn left of the word, is read
        // after it and forwards.
        {U"15 \u0628\u062A\u0643", true, {{2, 4, true}, {0, 2, false}}},
        // A Hebrew word inside a left-to-right line; an astral letter counts
        // as one code point however ICU stores it.
        {U"\U0001D400 \u05D1\u05D0 x", false, {{0, 2, false}, {2, 2, true}, {4, 2, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.display.size()));
        EXPECT_EQ(display_to_logical_runs(c.display, c.right_to_left_paragraph), c.runs);
    }
}

}  // namespace unicode_test
}  // namespace zarn::core

/*
 * Checks how attribute texts become toggles, numbers, levels and hexadecimal values, and above all
 * which spellings are refused. Each test walks a table of its own with EXPECT_EQ, so one failing
 * row does not hide the rows after it, and SCOPED_TRACE names the row. In the three number tests
 * an expected nullopt means that the text gives no value at all, rather than zero or a clamped
 * one.
 */
#include "docx/src/attribute_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zarn::docx {
namespace attribute_values_test {

TEST(DocxToggle, OffOnlyForFalseAndZero) {
    struct Case {
        std::optional<std::string_view> value;
        bool on;
    };
    // The match is exact: "false" and "0" switch off, while "FALSE", "00", "off" and the empty
    // text count as on, and so does an absent attribute.
    const Case cases[] = {
        {std::nullopt, true}, {"true", true}, {"1", true},   {"on", true},    {"off", true},
        {"", true},           {"false", false}, {"0", false}, {"FALSE", true}, {"00", true},
    };
    for (const auto& c : cases) {
        // An absent value is printed as "(absent)" to tell it from the empty text, which is a case
        // too.
        SCOPED_TRACE(c.value.value_or("(absent)"));
        EXPECT_EQ(docx_toggle_on(c.value), c.on);
    }
}

TEST(DocxReadNumber, DecimalNumbersWithSignFractionAndExponent) {
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    // The whole text has to be the number, so a unit behind it or a space before it refuses it.
    // "1e999" is beyond a double and gives no value instead of infinity.
    const Case cases[] = {
        {"240", 240.0},   {"+240", 240.0}, {"-720", -720.0}, {"23.5", 23.5},     {".5", 0.5},
        {"1e3", 1000.0},  {"2.5E-1", 0.25}, {"", std::nullopt}, {"+", std::nullopt}, {"+-5", std::nullopt},
        {"12pt", std::nullopt}, {" 12", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e999", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(docx_read_number(c.text), c.value);
    }
}

TEST(DocxReadLevel, UnsignedDecimalUpTo255) {
    struct Case {
        std::string_view text;
        std::optional<std::uint8_t> value;
    };
    // 255 is the largest value a std::uint8_t holds; 256 is refused, not wrapped round to 0.
    const Case cases[] = {
        {"0", 0},  {"2", 2},    {"+4", 4},          {"255", 255},      {"256", std::nullopt}, {"300", std::nullopt},
        {"-1", std::nullopt}, {"", std::nullopt}, {"1.0", std::nullopt}, {"+", std::nullopt}, {"++1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(docx_read_level(c.text), c.value);
    }
}

TEST(DocxReadHex32, HexadecimalOfAtMost32Bits) {
    struct Case {
        std::string_view text;
        std::optional<std::uint32_t> value;
    };
    // Eight digits fill the 32 bits, so a ninth refuses the text. Either letter case is read, but
    // not a "0x" prefix.
    const Case cases[] = {
        {"F0B7", 0xF0B7u}, {"f0b7", 0xF0B7u}, {"+41", 0x41u}, {"FFFFFFFF", 0xFFFFFFFFu}, {"100000000", std::nullopt},
        {"", std::nullopt}, {"-1", std::nullopt}, {"0x41", std::nullopt}, {"G1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(docx_read_hex32(c.text), c.value);
    }
}

}  // namespace attribute_values_test
}  // namespace zarn::docx

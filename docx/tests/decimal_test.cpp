/*
 * Checks that the number readers accept a text only when all of it is a number in range, and
 * otherwise give no value instead of a partial one.
 */
#include "docx/src/decimal.h"

#include <gtest/gtest.h>

#include <optional>

namespace zarn::docx {
namespace decimal_test {

// 256 is too large for eight bits but reads normally in 64. 18446744073709551615 is the largest
// 64-bit value, so the text one above it gives nothing in either width.
TEST(DocxDecimal, UnsignedNumbersReadStrictlyWithinTheirWidth) {
    struct Case {
        std::string_view text;
        std::optional<std::uint8_t> u8;
        std::optional<std::uint64_t> u64;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"+7", 7, 7},
        {"007", 7, 7},
        {"255", 255, 255},
        {"256", std::nullopt, 256},
        {"18446744073709551615", std::nullopt, 18446744073709551615ull},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_docx_u8(c.text), c.u8);
        EXPECT_EQ(parse_docx_u64(c.text), c.u64);
    }
}

TEST(DocxDecimal, RealsAreDecimalWithSignFractionAndExponent) {
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    // A well-formed number can still fail: 1e999 exceeds the range of a double and gives no value,
    // not infinity.
    const Case cases[] = {
        {"24", 24.0},   {"+23", 23.0},  {"-1.5", -1.5},           {".5", 0.5},
        {"1e1", 10.0},  {"2.5E-1", 0.25}, {"", std::nullopt},     {"-", std::nullopt},
        {".", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"+-1", std::nullopt},
        {"12pt", std::nullopt}, {" 12", std::nullopt}, {"0x1p3", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Exact comparison works because each expected value, such as 0.25, has an exact binary
        // form.
        EXPECT_EQ(parse_docx_real(c.text), c.value);
    }
}

}  // namespace decimal_test
}  // namespace zarn::docx

/*
 * Pins down which whole strings the boolean, unsigned and real parsers accept, with a rejected
 * string giving false for the boolean and nullopt for the numbers.
 */
#include "xlsx/src/xlsx_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zarn::xlsx {
namespace xlsx_common_test {

TEST(XlsxBoolText, OneOrTrueInAnyCase) {
    for (const char* text : {"1", "true", "TRUE", "True", "tRuE"})
        EXPECT_TRUE(xlsx_bool_text(text)) << text;
    // The whole text must match without trimming, so "11" fails despite starting with an accepted
    // "1".
    for (const char* text : {"0", "false", "yes", "", " true", "true ", "11", "truee"})
        EXPECT_FALSE(xlsx_bool_text(text)) << text;
}

TEST(XlsxNumbers, UnsignedForms) {
    EXPECT_EQ(parse_xlsx_u32("+7"), 7u);
    EXPECT_EQ(parse_xlsx_u32("4294967295"), 4294967295u);
    // 4294967296 is 2^32, one past the maximum, and must give nullopt instead of wrapping to 0.
    for (const char* text : {"", "+", "-", "-1", "7a", "4294967296", " 7"})
        EXPECT_EQ(parse_xlsx_u32(text), std::nullopt) << text;
    EXPECT_EQ(parse_xlsx_u64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(parse_xlsx_u64("18446744073709551616"), std::nullopt);
}

TEST(XlsxNumbers, RealForms) {
    struct Case {
        const char* text;
        double value;
    };
    // 1e-400 lies below the smallest positive double, so underflow yields 0 and still counts as a
    // successful parse.
    const Case cases[] = {{"1e3", 1000},  {"-2.5", -2.5}, {".5", 0.5},    {"5.", 5},
                          {"+1E-2", 0.01}, {"0", 0},      {"1e-400", 0}, {"45292.5", 45292.5}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_xlsx_real(c.text), c.value) << c.text;
    // Real overflow gives a signed infinity, unlike the unsigned parsers, which return nullopt
    // when out of range.
    EXPECT_EQ(parse_xlsx_real("1e400"), INFINITY);
    EXPECT_EQ(parse_xlsx_real("-1e400"), -INFINITY);
    EXPECT_EQ(parse_xlsx_real("Infinity"), INFINITY);
    EXPECT_EQ(parse_xlsx_real("-inf"), -INFINITY);
    // NaN never equals itself, so EXPECT_EQ cannot check it.
    EXPECT_TRUE(std::isnan(*parse_xlsx_real("NaN")));
    // A valid prefix is not enough: "1e+" must not parse as 1, nor "infin" as infinity.
    for (const char* text : {"", " 1", "1 ", "1e", "e5", ".", "0x10", "1,5", "--1", "infin", "1e+"})
        EXPECT_EQ(parse_xlsx_real(text), std::nullopt) << text;
}

}  // namespace xlsx_common_test
}  // namespace zarn::xlsx

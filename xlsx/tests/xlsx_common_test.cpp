#include "xlsx/src/text_store.h"
#include "xlsx/src/xlsx_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zarn::xlsx {
namespace {

TEST(XlsxBoolText, OneOrTrueInAnyCase) {
    for (const char* text : {"1", "true", "TRUE", "True", "tRuE"})
        EXPECT_TRUE(xlsx_bool_text(text)) << text;
    for (const char* text : {"0", "false", "yes", "", " true", "true ", "11", "truee"})
        EXPECT_FALSE(xlsx_bool_text(text)) << text;
}

TEST(XlsxNumbers, UnsignedForms) {
    EXPECT_EQ(parse_xlsx_u32("+7"), 7u);
    EXPECT_EQ(parse_xlsx_u32("4294967295"), 4294967295u);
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
    const Case cases[] = {{"1e3", 1000},  {"-2.5", -2.5}, {".5", 0.5},    {"5.", 5},
                          {"+1E-2", 0.01}, {"0", 0},      {"1e-400", 0}, {"45292.5", 45292.5}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_xlsx_real(c.text), c.value) << c.text;
    EXPECT_EQ(parse_xlsx_real("1e400"), INFINITY);
    EXPECT_EQ(parse_xlsx_real("-1e400"), -INFINITY);
    EXPECT_EQ(parse_xlsx_real("Infinity"), INFINITY);
    EXPECT_EQ(parse_xlsx_real("-inf"), -INFINITY);
    EXPECT_TRUE(std::isnan(*parse_xlsx_real("NaN")));
    for (const char* text : {"", " 1", "1 ", "1e", "e5", ".", "0x10", "1,5", "--1", "infin", "1e+"})
        EXPECT_EQ(parse_xlsx_real(text), std::nullopt) << text;
}

TEST(XlsxTextStore, ViewsOutliveGrowthAndMoves) {
    XlsxTextStore store;
    std::vector<std::string_view> views;
    std::vector<std::string> texts;
    for (int i = 0; i < 20'000; ++i)
        texts.push_back(std::string(std::size_t(i % 50), char('a' + i % 26)));
    texts.push_back(std::string(100'000, 'z'));
    // A large text first, then small ones: the shared blocks start after it.
    texts.insert(texts.begin(), std::string(20'000, 'y'));
    for (const std::string& text : texts)
        views.push_back(store.keep(text));
    XlsxTextStore moved = std::move(store);
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(views[i], texts[i]) << i;
    EXPECT_TRUE(moved.keep("").empty());
}

}  // namespace
}  // namespace zarn::xlsx

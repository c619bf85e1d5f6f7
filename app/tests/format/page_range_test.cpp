/*
 * Pins down how page selection text becomes page indexes: which spellings are accepted, how large
 * a range may be, and which message each refusal gives.
 */
#include "app/src/format/page_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app {
namespace page_range_test {

TEST(PageRange, AcceptedSelections) {
    struct Case {
        std::string text;
        // Indexes are 0-based, ascending and free of duplicates, whatever the order typed:
        // "5,1-3,2" names page 2 twice and gives 0, 1, 2, 4.
        std::vector<std::uint64_t> pages;
    };
    // Empty pieces between commas are skipped, so "," succeeds with no pages, although wholly
    // blank text is refused. The last case is the largest 64-bit number, which still fits once
    // lowered by one.
    const Case cases[] = {
        {"3,7,9-12", {2, 6, 8, 9, 10, 11}},
        {"5,1-3,2", {0, 1, 2, 4}},
        {"  1 - 3  ", {0, 1, 2}},
        {",", {}},
        {" , ", {}},
        {"1,,3", {0, 2}},
        {"1,3,", {0, 2}},
        {",1", {0}},
        {"+4", {3}},
        {"007", {6}},
        {"\xc2\xa0" "2\xe3\x80\x80", {1}},  // Unicode white space around the text
        {"18446744073709551615", {18446744073709551614ull}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto pages = parse_page_range(c.text);
        ASSERT_TRUE(pages.ok()) << pages.error().text();
        EXPECT_EQ(pages.value(), c.pages);
    }
}

// Both ends count, so 1-1000000 is exactly at the limit; 1-1000001 is refused below.
TEST(PageRange, LargestRangeIsAMillionPages) {
    auto pages = parse_page_range("1-1000000");
    ASSERT_TRUE(pages.ok());
    EXPECT_EQ(pages.value().size(), 1'000'000u);
}

TEST(PageRange, Refusals) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Several cases fix which error wins. "0-x" complains of x, so both ends are parsed before
    // either is checked for zero; "5-0" reports the zero and not the reversal. "1-2-3" splits at
    // its first dash, leaving "2-3" as a bad number, and "007-3" is reported by value, as 7-3.
    const Case cases[] = {
        {"", "page range cannot be empty"},
        {" \t ", "page range cannot be empty"},
        {"+", "invalid page number: '+'"},
        {"1 2", "invalid page number: '1 2'"},
        {"1.5", "invalid page number: '1.5'"},
        {"-5", "invalid page range: '-5' (both start and end required)"},
        {"3-", "invalid page range: '3-' (both start and end required)"},
        {" - ", "invalid page range: '-' (both start and end required)"},
        {"1-2-3", "invalid page number: '2-3'"},
        {"0", "page numbers are 1-based, got 0"},
        {"0-x", "invalid page number: 'x'"},
        {"5-0", "page numbers are 1-based, got 0"},
        {"7-3", "reversed page range: 7-3"},
        {"007-3", "reversed page range: 7-3"},
        {"1-1000001", "page range 1-1000001 has 1000001 pages, max is 1000000"},
        {"2,x,0", "invalid page number: 'x'"},
        {"18446744073709551616", "invalid page number: '18446744073709551616'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto pages = parse_page_range(c.text);
        ASSERT_FALSE(pages.ok());
        EXPECT_EQ(pages.error().text(), c.message);
    }
}

}  // namespace page_range_test
}  // namespace zarn::app

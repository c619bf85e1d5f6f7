/*
 * Checks how repeated headers, footers and page numbers are told from body text. The first three
 * tests cover the helpers that read one line's text: a key that hides numbers, a test for bare
 * page numbers, and the numbers at the line's two ends. The remaining tests feed find_furniture
 * hand-built lines, where a plain integer stands in for the key, and look at the flags it returns,
 * one per line in input order. A line is flagged because its key recurs at one height, or because
 * its edge number advances with the page index.
 */
#include "app/src/format/pdf/page_furniture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_page_furniture_test {

TEST(FurnitureKey, DigitsRomanNumeralsCaseAndSpacesMaskedAlike) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // A number is masked, not removed, so "Section 2" still differs from "Section". Beside other
    // words a lower-case numeral is masked like digits, while "XII" and "IV" stay distinct.
    const Case cases[] = {
        {"Page 3 of 10", "Page 12 of 10", true},
        {"Chapter 2: Methods  17", "chapter 3: methods 4", true},
        {"  Contents  xii", "Contents iv", true},
        {"Contents XII", "Contents IV", false},
        {"R Data Import/Export", "R Data Import/Export", true},
        {"R Data Import/Export", "R Data Export/Import", false},
        {"31", "xii", true},
        {"Section 2", "Section", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(furniture_key(c.a) == furniture_key(c.b), c.same);
    }
}

TEST(PageNumberText, OnlyANumberWithItsUsualWords) {
    struct Case {
        const char* text;
        bool page_number;
    };
    // A lone capital such as "C" or "I" is refused, though "v" and "XIV" pass. Length counts too:
    // seven digits or six separate numbers are too many.
    const Case cases[] = {
        {"31", true},           {"Page 31", true},        {"page 31", true},      {"- 31 -", true},
        {"\xE2\x80\x93 31 \xE2\x80\x93", true},           {"[31]", true},         {"31.", true},
        {"xiv", true},          {"XIV", true},            {"Page 3 of 10", true}, {"31 / 120", true},
        {"p. 4", true},         {"C", false},             {"I", false},           {"v", true},
        {"31 apples", false},   {"Page", false},          {"Chapter 3", false},   {"3 of", false},
        {"1234567", false},     {"", false},              {"Page 3 of 10 x", false},
        {"- Page . 3 of 10 . -", true},  {"1 2 3 4 5 6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_page_number_text(c.text), c.page_number);
    }
}

TEST(EdgeNumbers, ANumberAtEitherEndWithOnlyPunctuationBeside) {
    struct Case {
        const char* text;
        EdgeNumbers numbers;
    };
    // In "- 7 -" the one number touches both ends and is reported twice. A number joined to a
    // letter, as in "2a" or "x3", gives nothing, and neither does one of ten digits.
    const Case cases[] = {
        {"20 apply", {20, std::nullopt}},
        {"apply 21", {std::nullopt, 21}},
        {"Chapter 1: Basics 3", {std::nullopt, 3}},
        {"- 7 -", {7, 7}},
        {"(12) notes", {12, std::nullopt}},
        {"2a apply", {}},
        {"R2 apply x3", {}},
        {"1234567890 apply", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(edge_numbers(c.text), c.numbers);
    }
}

// A line of `key` at `baseline` on each of `pages`.
std::vector<FurnitureLine> lines_on(std::uint64_t key, double baseline, std::vector<std::uint64_t> pages,
                                    bool marginal = false) {
    std::vector<FurnitureLine> lines;
    // A page listed twice yields two lines on that page.
    for (std::uint64_t page : pages)
        lines.push_back(FurnitureLine{key, page, baseline, {}, marginal});
    return lines;
}

std::size_t count(const std::vector<bool>& flags) { return std::size_t(std::count(flags.begin(), flags.end(), true)); }

TEST(FindFurniture, RepeatedAtOnePlace) {
    struct Case {
        const char* name;
        std::vector<FurnitureLine> lines;
        std::uint64_t pages;
        std::size_t furniture;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With the lowest line at 700 the band ends at 702, so 701.5 is in and 702.5 is out, although
    // those two lie just one point apart.
    std::vector<FurnitureLine> drifting = lines_on(1, 700, {0, 1});
    drifting.push_back(FurnitureLine{1, 2, 701.5, {}, false});
    drifting.push_back(FurnitureLine{1, 3, 702.5, {}, false});
    // Three pages of six is half; of seven it is less, and then the margin decides. Two pages are
    // too few even when they are the whole document, and a second line on the same page adds no
    // page.
    const Case cases[] = {
        {"on half the pages", lines_on(1, 700, {0, 2, 4}), 6, 3},
        {"on fewer than half", lines_on(1, 700, {0, 2, 4}), 7, 0},
        {"on fewer, in the margin each time", lines_on(1, 700, {0, 2, 4}, true), 7, 3},
        {"on two pages", lines_on(1, 700, {0, 1}, true), 2, 0},
        {"twice on one page", lines_on(1, 700, {0, 0, 1}), 2, 0},
        {"within two points of the lowest", drifting, 4, 3},
        {"at no place", lines_on(1, nan, {0, 1, 2}), 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count(find_furniture(c.lines, c.pages)), c.furniture);
    }
}

TEST(FindFurniture, MarginalLinesBearingThePrintedPageNumber) {
    // Page index 0 is printed 11; the heads name their topics.
    std::vector<FurnitureLine> lines;
    // Each number less its page index gives 11, whichever end it stands at. The keys 100 to 103
    // differ, so repetition cannot flag these lines.
    const EdgeNumbers numbers[] = {{11, std::nullopt}, {std::nullopt, 12}, {13, std::nullopt}, {std::nullopt, 14}};
    for (std::uint64_t page = 0; page < 4; ++page)
        lines.push_back(FurnitureLine{100 + page, page, 700, numbers[page], true});
    // A section numbered like the page's number, but not in the margin.
    lines.push_back(FurnitureLine{200, 2, 400, {13, std::nullopt}, false});
    const std::vector<bool> furniture = find_furniture(lines, 4);
    EXPECT_EQ(furniture, (std::vector<bool>{true, true, true, true, false}));
    // On fewer than half the pages the numbers run with nothing.
    EXPECT_EQ(count(find_furniture(lines, 9)), 0u);
}

}  // namespace pdf_page_furniture_test
}  // namespace zarn::app

/*
 * Checks how page lines are recognised as headings by comparing them with the PDF's outline.
 * Titles and lines are both reduced by title_key to comparable letters, and text_before_wide_gap
 * supplies the leading part of a line that is set in separated pieces. An OutlineTitles is built
 * from the outline, given a page's keys through match_page, and then asked by assign for one level
 * per line, where 0 means no heading.
 */
#include "app/src/format/pdf/outline_headings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_outline_headings_test {

// At most two leading numbers or single letters are dropped, with a label such as "Chapter" if
// there is one. That is why the spaced "C O N T E N T S" loses its C and O. Something must remain:
// "2.1" keeps its digits, and "Chapter 3 Part 4" gives up only its first part.
TEST(TitleKey, LettersAndDigitsLowerCasedAfterTheSectionNumbers) {
    struct Case {
        const char* text;
        const char* letters;
        const char* without_numbers;
    };
    // The letter after \xA9 is written as an escape too, because a hex escape takes in every hex
    // digit that follows it.
    const Case cases[] = {
        {"Introduction", "introduction", "introduction"},
        {"  INTRODUCTION ", "introduction", "introduction"},
        {"2.1 Results, and more", "21resultsandmore", "resultsandmore"},
        {"2.1. Results", "21results", "results"},
        {"A.2 Results", "a2results", "results"},
        {"IV Results", "ivresults", "results"},
        {"Chapter 3 Results", "chapter3results", "results"},
        {"Appendix A A Sample Session", "appendixaasamplesession", "samplesession"},
        {"A Sample Session", "asamplesession", "samplesession"},
        {"C O N T E N T S", "contents", "ntents"},
        {"2.1", "21", "21"},
        {"Chapter 3", "chapter3", "chapter3"},
        // Two labelled numbers need a word after them; words past the
        // fifth still count.
        {"Chapter 3 Part 4 Results", "chapter3part4results", "results"},
        {"Chapter 3 Part 4", "chapter3part4", "part4"},
        {"1 2 one two three four five", "12onetwothreefourfive", "onetwothreefourfive"},
        {"e\xCC\x81t\xC3\xA9 \xEF\xAC\x81nal", "\xC3\xA9t\xC3\xA9\x66inal", "\xC3\xA9t\xC3\xA9\x66inal"},
        {"\xC3\x89T\xC3\x89 \xCE\x91\xCE\x92 \xD0\x96", "\xC3\xA9t\xC3\xA9\xCE\xB1\xCE\xB2\xD0\xB6",
         "\xC3\xA9t\xC3\xA9\xCE\xB1\xCE\xB2\xD0\xB6"},
        {"The \xE2\x80\x9CTeaser\xE2\x80\x9D ``Figure''", "theteaserfigure", "theteaserfigure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TitleKey key = title_key(c.text);
        EXPECT_EQ(key.letters, c.letters);
        EXPECT_EQ(key.without_numbers(), c.without_numbers);
    }
}

core::TextSpan span_at(std::string text, double x, double width, double size = 10) {
    core::TextSpan span;
    span.text = std::move(text);
    span.x = x;
    span.width = width;
    span.font_size = size;
    return span;
}

// At 10 pt two ems are 20 points. "append" ends at 110 + 30 = 140 and the next span starts at 223,
// a gap of 83, so the text is cut there.
TEST(TextBeforeWideGap, TheTextUpToTheFirstGapOfTwoEms) {
    EXPECT_EQ(text_before_wide_gap(std::vector<core::TextSpan>{span_at("append", 110, 30), span_at("Vector", 223, 25),
                                                               span_at(" Merging", 248, 35)}),
              "append");
    // Here the gap is 87 - 77 = 10 points, one em. Without a wide gap the result is empty, not the
    // whole line.
    EXPECT_EQ(text_before_wide_gap(std::vector<core::TextSpan>{span_at("2", 72, 5), span_at("Methods", 87, 35)}), "");
    EXPECT_EQ(text_before_wide_gap(std::vector<core::TextSpan>{span_at("alone", 72, 25)}), "");
}

// The tests below leave page and top unset, so their matches rest on the titles.
pdf::OutlineItem item(std::string title, std::optional<std::uint64_t> page = std::nullopt,
                      std::optional<double> top = std::nullopt) {
    pdf::OutlineItem result;
    result.title = std::move(title);
    result.page_index = page;
    result.top = top;
    return result;
}

std::vector<TitleKey> keys_of(const std::vector<std::string>& texts) {
    std::vector<TitleKey> keys;
    for (const std::string& text : texts)
        keys.push_back(title_key(text));
    return keys;
}

TEST(OutlineTitles, LinesShowingTitles) {
    struct Case {
        const char* name;
        std::vector<pdf::OutlineItem> outline;
        std::vector<std::string> lines;
        std::vector<std::string> leads;
        std::vector<std::uint8_t> levels;
    };
    // "Results and more" is refused for the title "Results", while a title ending in "..." accepts
    // a line that runs on. A title over two lines marks both of them.
    const Case cases[] = {
        {"a title alone", {item("Results")}, {"Results", "Results and more"}, {}, {1, 0}},
        {"numbered on the page only", {item("Results")}, {"3.2 Results"}, {}, {1}},
        {"numbered in the outline only", {item("3.2 Results")}, {"Results"}, {}, {1}},
        {"a title over two lines", {item("A title in two parts")}, {"A title in", "two parts", "text"}, {}, {1, 1, 0}},
        {"a number then a title starting with a letter", {item("A section")}, {"2.1 A section"}, {}, {1}},
        {"letter-spaced", {item("Contents")}, {"C O N T E N T S"}, {}, {1}},
        {"a title cut short", {item("Theorem and ...")}, {"7. Theorem and theorem-like environments"}, {}, {1}},
        {"the name before a wide gap", {item("append")}, {"append Vector Merging"}, {"append"}, {1}},
        {"no title", {item("Results")}, {"Methods"}, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineTitles titles(c.outline);
        std::vector<TitleKey> leads = keys_of(c.leads);
        titles.match_page(keys_of(c.lines), leads, 0);
        // The flag tells whether a line may be a heading; here it is true throughout, so the
        // levels depend on the matching alone.
        const std::vector<TitleLine> lines(c.lines.size(), TitleLine{0, 0, true});
        const std::vector<std::uint64_t> pages{0};
        EXPECT_EQ(titles.assign(lines, pages).levels, c.levels);
    }
}

TEST(OutlineTitles, EachLineShowsOneItemAtMost) {
    // Two items of one title over a page that shows it once, then a
    // two-line title whose second line is furniture.
    OutlineTitles titles({item("Results"), item("Results"), item("A title in two parts")});
    titles.match_page(keys_of({"Results", "A title in", "two parts"}), {}, 0);
    // The false flag on "two parts" also costs "A title in" its level, since a title is taken
    // whole or not at all.
    const std::vector<TitleLine> lines{{0, 0, true}, {0, 0, true}, {0, 0, false}};
    const OutlineHeadings found = titles.assign(lines, std::vector<std::uint64_t>{0});
    EXPECT_EQ(found.levels, (std::vector<std::uint8_t>{1, 0, 0}));
    // The second "Results" finds no line left and the two-line title fails, so one of three items
    // is placed.
    EXPECT_EQ(found.items_found, 1u);
}

}  // namespace pdf_outline_headings_test
}  // namespace zarn::app

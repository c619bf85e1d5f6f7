#include "app/src/format/pdf/headings.h"

#include "app/src/format/pdf/page_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace pdf_headings_test {

enum class Weight { regular, bold, first_bold };

// A row of a test page: its text ('|' parts it into spans an em apart), size
// and weight, and the distance from the previous row's baseline.
struct Row {
    std::string text;
    double size = 10;
    double gap = 12;
    Weight weight = Weight::regular;
    double width = 0;  // of the whole row; 0 for half an em per character
};

// Ten words of justified prose: every such line runs from 72 to 472.
const std::string prose = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do";

Row prose_row(double gap = 12) { return Row{prose, 10, gap, Weight::regular, 400}; }

// The rows as lines, top down from the baseline `first`.
std::vector<core::TextLine> page_of(const std::vector<Row>& rows, double first = 700) {
    std::vector<core::TextLine> lines;
    double baseline = first;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (r > 0)
            baseline -= row.gap;
        std::vector<std::string> parts;
        for (std::size_t start = 0;;) {
            const std::size_t bar = row.text.find('|', start);
            parts.push_back(row.text.substr(start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        core::TextLine line;
        line.baseline = baseline;
        double x = 72;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            core::TextSpan span;
            span.text = parts[p];
            span.x = x;
            span.y = baseline;
            span.font_size = row.size;
            span.width = row.width > 0 && parts.size() == 1 ? row.width : 0.5 * row.size * double(parts[p].size());
            span.is_bold = row.weight == Weight::bold || (row.weight == Weight::first_bold && p == 0);
            x += span.width + row.size;
            line.spans.push_back(std::move(span));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// "h2 text" or "p text", the inline texts joined by '|'.
std::string describe(const core::Block& block) {
    std::string out;
    const std::vector<core::Inline>* inlines = nullptr;
    if (const auto* heading = std::get_if<core::HeadingBlock>(&block.value)) {
        out = "h";
        out += char('0' + heading->level);
        inlines = &heading->content;
    } else if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value)) {
        out = "p";
        inlines = &paragraph->content;
    } else {
        return "other";
    }
    out += ' ';
    for (const core::Inline& node : *inlines) {
        if (&node != &inlines->front())
            out += '|';
        if (const auto* text = std::get_if<core::TextInline>(&node.value))
            out += text->text;
    }
    return out;
}

struct TestPage {
    std::uint64_t index = 0;
    std::vector<core::TextLine> lines;
};

// Converts the pages as the PDF conversion does and settles the headings
// after the last one; each page's blocks in a list of their own.
std::vector<std::vector<std::string>> convert(std::vector<TestPage> pages,
                                              const std::vector<pdf::OutlineItem>& outline = {}) {
    core::Document document = core::new_document();
    HeadingEvidence headings(outline);
    std::vector<std::size_t> starts;
    for (TestPage& page : pages) {
        starts.push_back(document.content.size());
        PageNodeContext context{document, nullptr, nullptr, page.index};
        auto appended =
            append_page_blocks(PageBlockInput{std::move(page.lines), {}, {}, {0, 0, 612, 792}}, context, &headings);
        EXPECT_TRUE(appended.ok()) << appended.error().text();
    }
    settle_heading_levels(document, headings);
    starts.push_back(document.content.size());
    std::vector<std::vector<std::string>> described;
    for (std::size_t p = 0; p + 1 < starts.size(); ++p) {
        described.emplace_back();
        for (std::size_t b = starts[p]; b < starts[p + 1]; ++b)
            described.back().push_back(describe(document.content[b]));
    }
    return described;
}

std::vector<std::string> convert_one(const std::vector<Row>& rows) { return convert({{0, page_of(rows)}}).at(0); }

// The size of the largest weight, the smaller of equal ones, whether the
// sizes were counted in one histogram or merged from others, small sizes
// or ones past the table of common sizes.
TEST(SizeHistogram, MostFrequentSizeOfCountsAndMerges) {
    using Counts = std::vector<std::pair<double, std::uint64_t>>;
    struct Case {
        const char* name;
        Counts counts;
        Counts merged;  // counted in a second histogram, then added
        double expected;
    };
    const Case cases[] = {
        {"nothing counted", {}, {}, 12.0},
        {"the larger weight", {{12, 3}, {10, 1}, {12, 1}}, {}, 12.0},
        {"equal weights: the smaller size", {{12, 5}, {10, 5}}, {}, 10.0},
        {"a merged size below the counted ones", {{10, 1}}, {{9, 3}}, 9.0},
        {"a merged size above the counted ones", {{10, 2}}, {{30, 1}, {30, 2}}, 30.0},
        {"merged into an empty one", {}, {{11, 2}, {8, 1}}, 11.0},
        {"past the table of common sizes", {{500, 2}, {10, 1}}, {}, 500.0},
        {"no weight or too small to count", {{10, 0}, {0.2, 9}}, {}, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizeHistogram sizes;
        for (const auto& [size, weight] : c.counts)
            sizes.add(size, weight);
        SizeHistogram other;
        for (const auto& [size, weight] : c.merged)
            other.add(size, weight);
        sizes.add(other);
        EXPECT_DOUBLE_EQ(sizes.most_frequent(12.0), c.expected);
    }
}

TEST(Headings, ShortLinesSetApartLargerOrBolderThanTheBody) {
    struct Case {
        const char* name;
        std::vector<Row> rows;  // between prose above and below
        std::vector<const char*> kinds;
    };
    const Case cases[] = {
        {"a fifth larger", {{"Results", 14, 24}}, {"h3"}},
        {"larger by half", {{"Results", 16, 30}}, {"h2"}},
        {"near twice the size", {{"Results", 19, 30}}, {"h1"}},
        {"larger in the run of the text", {{"Results", 14, 14}}, {"p"}},
        {"larger but long", {{"Results of the many experiments that we ran over three long years ago", 14, 24}}, {"p"}},
        {"ending in a hyphen", {{"Results of the exper-", 14, 24}}, {"p"}},
        {"ending in a comma", {{"Results, and then,", 14, 24}}, {"p"}},
        {"a larger paragraph set apart",
         {{"Results", 14, 24, Weight::regular, 400}, {"Results", 14, 16.8, Weight::regular, 400}}, {"p", "p"}},
        {"a single letter", {{"A", 20, 30}}, {"p"}},
        {"bold at the body size", {{"Results", 10, 24, Weight::bold}}, {"h3"}},
        {"bold in the run of the text", {{"Results", 10, 12, Weight::bold}}, {"p"}},
        {"bold but only in part", {{"Results|and more", 10, 24, Weight::first_bold}}, {"p"}},
        {"bold a point smaller", {{"Results", 9, 24, Weight::bold}}, {"h3"}},
        {"bold and small", {{"Results", 8, 24, Weight::bold}}, {"p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows{prose_row(), prose_row(), prose_row()};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        rows.insert(rows.end(), {prose_row(24), prose_row(), prose_row()});
        std::vector<std::string> expected(3, "p " + prose);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            expected.push_back(std::string(c.kinds[i]) + " " + c.rows[i].text);
        expected.insert(expected.end(), 3, "p " + prose);
        EXPECT_EQ(convert_one(rows), expected);
    }
}

TEST(Headings, AHeadingRunsOnForTwoMoreLinesOfItsSizeAndWeight) {
    const std::vector<Row> rows{prose_row(),
                                {"A long title", 20, 36},
                                {"over three", 20, 24},
                                {"lines of text", 20, 24},
                                {"and a fourth", 20, 24},
                                prose_row(36),
                                {"A second title", 20, 36},
                                {"A subtitle", 16, 30},
                                {"in a smaller size", 14, 19.2},
                                prose_row(30)};
    EXPECT_EQ(convert_one(rows),
              (std::vector<std::string>{"p " + prose, "h1 A long title", "h1 over three", "h1 lines of text",
                                        "p and a fourth", "p " + prose, "h1 A second title", "h2 A subtitle",
                                        "p in a smaller size", "p " + prose}));
}

// Ten lines of 10 pt prose.
std::vector<core::TextLine> prose_page() { return page_of(std::vector<Row>(10, prose_row())); }

TEST(Headings, MeasuredAgainstTheLargerOfThePagesAndTheDocumentsBodySize) {
    // A closing line of 10 pt above a page of references in 8 pt: against
    // its page alone it would be a heading.
    std::vector<Row> references{{"closing words of the last section", 10}};
    for (int i = 0; i < 8; ++i)
        references.push_back(Row{prose, 8, i == 0 ? 20.0 : 9.6, Weight::regular, 320});
    auto pages = convert({{0, prose_page()}, {1, page_of(references)}});
    EXPECT_EQ(pages[1][0], "p closing words of the last section");

    // Nor does a page of larger type than the document's make headings,
    // and a heading there must stand out from its page.
    const std::vector<Row> preface{{"Preface", 30}, {"larger", 12.5, 50}, {"type", 12.5, 15}};
    pages = convert({{0, page_of(preface)}, {1, prose_page()}});
    EXPECT_EQ(pages[0], (std::vector<std::string>{"h1 Preface", "p larger", "p type"}));
    std::vector<Row> large(10, Row{prose, 14, 16.8, Weight::regular, 560});
    large[3] = Row{"Section", 16, 30};
    pages = convert({{0, prose_page()}, {1, prose_page()}, {2, page_of(large)}});
    EXPECT_EQ(pages[2][3], "p Section");

    // A page alone is its own document.
    EXPECT_EQ(convert({{0, page_of({{"Big", 24}, {"small", 12, 40}, {"small", 12, 14}})}})[0],
              (std::vector<std::string>{"h1 Big", "p small", "p small"}));
}

// A page between a running head at 700 and a running foot at 60, both bold;
// three lines of prose between them unless `body` is given.
std::vector<Row> furnished(std::string head, std::string foot, std::vector<Row> body = {}) {
    std::vector<Row> rows{{std::move(head), 10, 0, Weight::bold}};
    if (body.empty())
        body = {prose_row(30), prose_row(), prose_row()};
    double last = 700;
    for (const Row& row : body)
        last -= row.gap;
    rows.insert(rows.end(), body.begin(), body.end());
    rows.push_back(Row{std::move(foot), 10, last - 60, Weight::bold});
    return rows;
}

TEST(Headings, FurnitureIsNeverAHeading) {
    // The same head on four pages; the page number at the foot.
    std::vector<TestPage> pages;
    for (std::uint64_t page = 0; page < 4; ++page)
        pages.push_back({page, page_of(furnished("Journal of Examples", "Page " + std::to_string(page + 1)))});
    for (const std::vector<std::string>& blocks : convert(pages)) {
        EXPECT_EQ(blocks.front(), "p Journal of Examples");
        EXPECT_EQ(blocks.back().substr(0, 6), "p Page");
    }
    // A page number in the margin of a page alone.
    EXPECT_EQ(convert({{0, page_of(furnished("Overview", "Page 7"))}})[0].back(), "p Page 7");

    // A head on every other page; a head that names its chapter, in the
    // margin on fewer than half the pages; and heads that name the topic of
    // their page beside the printed page number.
    pages.clear();
    const char* heads[] = {"Guide to Examples", "1 Basics",          "Guide to Examples", "1 Basics",
                           "Guide to Examples", "1 Basics",          "Guide to Examples", "Guide to Examples"};
    for (std::uint64_t page = 0; page < 8; ++page)
        pages.push_back({page, page_of(furnished(heads[page], "Exercises"))});
    for (const std::vector<std::string>& blocks : convert(pages)) {
        EXPECT_EQ(blocks.front().substr(0, 2), "p ");
        EXPECT_EQ(blocks.back(), "p Exercises");
    }
    pages.clear();
    const char* topics[] = {"11 apply", "sweep 12", "13 sweep", "table 14"};
    for (std::uint64_t page = 0; page < 4; ++page)
        pages.push_back({page, page_of(furnished(topics[page], "Notes"))});
    for (const std::vector<std::string>& blocks : convert(pages))
        EXPECT_EQ(blocks.front().substr(0, 2), "p ");

    // A bold line at one place on two pages of four is no furniture, and a
    // number alone is a heading away from the margins.
    pages.clear();
    for (std::uint64_t page = 0; page < 4; ++page) {
        const std::string head = page < 2 ? "Exercises" : "Answers " + std::to_string(page);
        std::vector<Row> body;
        if (page == 0)
            body = {prose_row(30), {"2024", 20, 40}, prose_row(40), prose_row()};
        pages.push_back({page, page_of(furnished(head, "Notes", body))});
    }
    const auto converted = convert(pages);
    EXPECT_EQ(converted[0].front(), "h3 Exercises");
    EXPECT_EQ(converted[1].front(), "h3 Exercises");
    EXPECT_EQ(converted[0][2], "h1 2024");
}

pdf::OutlineItem item(std::string title, std::optional<std::uint64_t> page = std::nullopt,
                      std::optional<double> top = std::nullopt, std::vector<pdf::OutlineItem> children = {}) {
    pdf::OutlineItem result;
    result.title = std::move(title);
    result.page_index = page;
    result.top = top;
    result.children = std::move(children);
    return result;
}

TEST(Headings, OutlineTitlesAtTheirDepth) {
    // Seven levels deep: the seventh shares the sixth's level.
    const char* levels[] = {"Level one", "Level two", "Level three", "Level four",
                            "Level five", "Level six", "Level seven"};
    pdf::OutlineItem deepest = item(levels[6], 1);
    for (int level = 5; level >= 0; --level)
        deepest = item(levels[level], 1, std::nullopt, {std::move(deepest)});
    std::vector<pdf::OutlineItem> outline{item("Contents", 0), item("Introduction", 1, 700),
                                          item("Methods of a study", 1, 610, {item("Data", 1)})};
    outline.push_back(std::move(deepest));
    // The contents page names the titles too; the items lead past it.
    const std::vector<Row> contents{{"Contents", 10}, {"Introduction", 10, 14}, {"Methods of a study", 10, 14}};
    std::vector<Row> body{{"1|Introduction", 10}, prose_row(), {"2 Methods of", 10, 24}, {"a study", 10, 12},
                          prose_row(), {"Data", 10, 12}};
    for (const char* level : levels)
        body.push_back(Row{level, 10, 12});
    body.insert(body.end(), {{"A line of 13 pt", 13, 30}, {"A line of 20 pt", 20, 30}, prose_row(30), prose_row()});
    const auto pages = convert({{0, page_of(contents)}, {1, page_of(body)}}, outline);
    EXPECT_EQ(pages[0], (std::vector<std::string>{"h1 Contents", "p Introduction", "p Methods of a study"}));
    EXPECT_EQ(pages[1],
              (std::vector<std::string>{"h1 1|Introduction", "p " + prose, "h1 2 Methods of", "h1 a study",
                                        "p " + prose, "h2 Data", "h1 Level one", "h2 Level two", "h3 Level three",
                                        "h4 Level four", "h5 Level five", "h6 Level six", "h6 Level seven",
                                        "p A line of 13 pt", "h1 A line of 20 pt", "p " + prose, "p " + prose}));
}

TEST(Headings, AnOutlineItemTakesTheLineNearestWhereItLeads) {
    // Pages 0 and 2 show the title twice; page 1 not at all.
    const std::vector<Row> rows{{"Examples", 10}, prose_row(), {"Examples", 10, 100}, prose_row()};
    const std::vector<std::string> first{"h1 Examples", "p " + prose, "p Examples", "p " + prose};
    const std::vector<std::string> second{"p Examples", "p " + prose, "h1 Examples", "p " + prose};
    const std::vector<std::string> both{"h1 Examples", "p " + prose, "h1 Examples", "p " + prose};
    const std::vector<std::string> none{"p Examples", "p " + prose, "p Examples", "p " + prose};
    struct Case {
        const char* name;
        std::vector<pdf::OutlineItem> outline;
        std::vector<std::string> first_page;
        std::vector<std::string> third_page;
    };
    const Case cases[] = {
        {"by page and height", {item("Examples", 2, 600)}, none, second},
        {"by page", {item("Examples", 2)}, none, first},
        {"without a destination: the first", {item("Examples")}, first, none},
        {"a page without it: the first from there on", {item("Examples", 1)}, none, first},
        {"then the first anywhere", {item("Examples", 2, 700), item("Examples", 2, 600), item("Examples", 1)}, first,
         both},
        {"a page not converted: none", {item("Examples", 7)}, none, none},
        {"more items than lines", std::vector<pdf::OutlineItem>(5, item("Examples")), both, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pages = convert({{0, page_of(rows)}, {1, page_of({prose_row()})}, {2, page_of(rows)}}, c.outline);
        EXPECT_EQ(pages[0], c.first_page);
        EXPECT_EQ(pages[2], c.third_page);
    }
}

TEST(Headings, AnOutlineTitleIsNotTakenFromFurniture) {
    // The running head repeats the title on every page; the title itself
    // stands on the second.
    std::vector<TestPage> pages;
    for (std::uint64_t page = 0; page < 3; ++page) {
        std::vector<Row> body{prose_row(30), prose_row()};
        if (page == 1)
            body = {{"Overview", 10, 30}, prose_row()};
        pages.push_back({page, page_of(furnished("Overview", std::to_string(page + 1), body))});
    }
    const auto converted = convert(pages, {item("Overview")});
    EXPECT_EQ(converted[0].front(), "p Overview");
    EXPECT_EQ(converted[1].front(), "p Overview");
    EXPECT_EQ(converted[1][1], "h1 Overview");
}

TEST(Headings, LinesOutsideAFoundOutlineNeedLevelTwoBySize) {
    const std::vector<Row> rows{{"Paper title", 17.5}, {"Overview", 16.5, 36}, prose_row(30),   prose_row(),
                                {"Bold", 10, 30, Weight::bold}, prose_row(30), prose_row(), {"Larger", 13, 30},
                                prose_row(30), prose_row(), {"Large", 16, 30}, prose_row(30), prose_row()};
    auto headings = [](const std::vector<std::string>& blocks) {
        std::vector<std::string> found;
        for (const std::string& block : blocks) {
            if (block[0] == 'h')
                found.push_back(block);
        }
        return found;
    };
    const std::vector<std::string> by_size{"h2 Paper title", "h2 Overview", "h3 Bold", "h3 Larger", "h2 Large"};
    EXPECT_EQ(headings(convert({{0, page_of(rows)}})[0]), by_size);
    // The title larger than every title found heads them.
    EXPECT_EQ(headings(convert({{0, page_of(rows)}}, {item("Overview", 0)})[0]),
              (std::vector<std::string>{"h1 Paper title", "h1 Overview", "h2 Large"}));
    // An outline whose titles are not on the pages changes nothing.
    EXPECT_EQ(headings(convert({{0, page_of(rows)}}, {item("Elsewhere", 0)})[0]), by_size);
}

// The level of every line of the pages as levels() gives it, 0 for a
// paragraph.
std::vector<std::uint8_t> levels_of(std::vector<TestPage> pages, const std::vector<pdf::OutlineItem>& outline) {
    core::Document document = core::new_document();
    HeadingEvidence headings(outline);
    for (TestPage& page : pages) {
        PageNodeContext context{document, nullptr, nullptr, page.index};
        auto appended =
            append_page_blocks(PageBlockInput{std::move(page.lines), {}, {}, {0, 0, 612, 792}}, context, &headings);
        EXPECT_TRUE(appended.ok()) << appended.error().text();
    }
    return headings.levels();
}

// `count` pages of prose, each with `line` set apart at the same height.
std::vector<TestPage> pages_showing(const Row& line, std::uint64_t count, std::uint64_t first = 0) {
    std::vector<TestPage> pages;
    for (std::uint64_t page = first; page < first + count; ++page) {
        std::vector<Row> rows(10, prose_row());
        rows[5] = Row{line.text, line.size, 30, line.weight};
        rows[6] = prose_row(30);
        pages.push_back({page, page_of(rows)});
    }
    return pages;
}

// A page with a bold head at the top, three lines of prose and a plain
// foot at the bottom.
TestPage headed(std::uint64_t page, std::string head, std::string foot) {
    return {page, page_of({{std::move(head), 10, 0, Weight::bold}, prose_row(30), prose_row(), prose_row(),
                           {std::move(foot), 10, 586}})};
}

// Most lines can never be headings, whatever the body size turns out to
// be, and are not kept; what they tell the lines that may be headings (their
// furniture, the printed page numbers, the run of a heading) must be what
// it would be if every line were kept.
TEST(Headings, LinesThatCannotBeHeadingsStillDecideTheOthers) {
    const std::string long_title = "A title that runs on for many more words than the dozen a heading holds";
    const Row summary_plain{"Summary", 10};
    const Row summary_large{"Summary", 16};
    auto joined = [](std::vector<TestPage> a, std::vector<TestPage> b) {
        a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
        return a;
    };
    struct Case {
        const char* name;
        std::vector<TestPage> pages;
        std::vector<pdf::OutlineItem> outline;
        std::size_t page = 0;  // where the block looked at is
        std::size_t block = 0;
        std::string expected;
    };
    const Case cases[] = {
        {"a long line that shows an outline title",
         {{0, page_of({prose_row(), {long_title, 10, 24}, prose_row(24)})}},
         {item(long_title, 0)},
         0,
         1,
         "h1 " + long_title},
        {"a heading's third line a point below its first",
         {{0, page_of({prose_row(), {"A heading in", 12.1, 30}, {"three lines", 11.7, 14.5},
                       {"of lessening size", 11.3, 14}, prose_row(30), prose_row()})}},
         {},
         0,
         3,
         "h3 of lessening size"},
        {"a short line among prose", {{0, page_of({prose_row(), {"the end of it", 10}, prose_row(24)})}}, {}, 0, 1,
         "p the end of it"},
        {"a larger line alone at its place", pages_showing(summary_large, 1), {}, 0, 5, "h2 Summary"},
        {"a larger line where plain ones stood before",
         joined(pages_showing(summary_plain, 3), pages_showing(summary_large, 1, 3)),
         {},
         3,
         5,
         "p Summary"},
        {"a larger line where plain ones stand after",
         joined(pages_showing(summary_large, 1), pages_showing(summary_plain, 3, 1)),
         {},
         0,
         5,
         "p Summary"},
        // Enough lines before it that the others went to a file.
        {"a larger line after many pages of plain ones",
         joined(pages_showing(summary_plain, 150), pages_showing(summary_large, 1, 150)),
         {},
         150,
         5,
         "p Summary"},
        {"a bold head without printed page numbers",
         {headed(0, "Notes", "end"), headed(1, "2 Results", "end"), headed(2, "Notes", "end"),
          headed(3, "Notes", "end")},
         {},
         1,
         0,
         "h3 2 Results"},
        {"a bold head whose number the plain feet print",
         {headed(0, "Notes", "1"), headed(1, "2 Results", "2"), headed(2, "Notes", "3"), headed(3, "Notes", "4")},
         {},
         1,
         0,
         "p 2 Results"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TestPage> pages = c.pages;
        const auto converted = convert(pages, c.outline);
        ASSERT_LT(c.page, converted.size());
        ASSERT_LT(c.block, converted[c.page].size());
        EXPECT_EQ(converted[c.page][c.block], c.expected);

        // The levels by line name the same headings as the settled blocks.
        const std::vector<std::uint8_t> levels = levels_of(c.pages, c.outline);
        std::vector<std::uint8_t> settled;
        for (const std::vector<std::string>& blocks : converted) {
            for (const std::string& block : blocks)
                settled.push_back(block[0] == 'h' ? std::uint8_t(block[1] - '0') : 0);
        }
        EXPECT_EQ(levels, settled);
    }
}

}  // namespace pdf_headings_test
}  // namespace zarn::app

namespace zarn::app {
namespace pdf_headings_test {

// The blocks of one page as "h3 *Results*": bold text between asterisks.
std::vector<std::string> convert_with_bold(const std::vector<Row>& rows) {
    core::Document document = core::new_document();
    HeadingEvidence headings(std::vector<pdf::OutlineItem>{});
    PageNodeContext context{document, nullptr, nullptr, 0};
    auto appended = append_page_blocks(PageBlockInput{page_of(rows), {}, {}, {0, 0, 612, 792}}, context, &headings);
    EXPECT_TRUE(appended.ok());
    settle_heading_levels(document, headings);
    std::vector<std::string> described;
    for (const core::Block& block : document.content) {
        std::string out = std::get_if<core::HeadingBlock>(&block.value) ? "h " : "p ";
        const auto* heading = std::get_if<core::HeadingBlock>(&block.value);
        const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value);
        const std::vector<core::Inline>& inlines = heading ? heading->content : paragraph->content;
        for (const core::Inline& node : inlines)
            if (const auto* text = std::get_if<core::TextInline>(&node.value))
                out += text->style.bold ? "*" + text->text + "*" : text->text;
        described.push_back(out);
    }
    return described;
}

// Bold is what makes such a line a heading; its text is no emphasis, as
// headings of word-processing files are not. Bold in part of a heading,
// and a bold line that stays a paragraph, keep their bold.
TEST(Headings, ABoldHeadingIsNotEmphasis) {
    struct Case {
        const char* name;
        const char* text;
        double size;
        double gap;
        Weight weight;
        const char* expected;
    };
    const Case cases[] = {
        {"bold heading at the body size", "Results", 10, 24, Weight::bold, "h Results"},
        {"larger heading bold in part", "Results|and more", 16, 30, Weight::first_bold, "h *Results*and more"},
        {"bold line in the run of the text", "Results", 10, 12, Weight::bold, "p *Results*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Row row{c.text, c.size, c.gap, c.weight};
        const std::vector<std::string> blocks =
            convert_with_bold({prose_row(), prose_row(), prose_row(), row, prose_row(24), prose_row()});
        ASSERT_EQ(blocks.size(), 6u);
        EXPECT_EQ(blocks[3], c.expected);
    }
}

}  // namespace pdf_headings_test
}  // namespace zarn::app

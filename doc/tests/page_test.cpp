/*
 * Checks how an opened document becomes page text, spans, lines, tables and metadata. The tests
 * share one small document from sample(), whose paragraphs and runs are tied together only by
 * their CP numbers. Moving a bound in sample() therefore changes which spans come out and which y
 * values the tests must expect.
 */
#include "doc/src/page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarn::doc {
namespace page_test {

DocParagraph para(std::string text, std::uint32_t cp_start) {
    // The end is exclusive and counts bytes, which match characters here because the texts are
    // ASCII: "Yes" at 3 ends at 6.
    const auto end = std::uint32_t(cp_start + text.size());
    return {std::move(text), cp_start, end, ParagraphMark::Paragraph, {}};
}

DocCharRun run(std::uint32_t cp_start, std::uint32_t cp_end, bool bold = false,
               std::optional<std::uint16_t> font = std::nullopt) {
    return {cp_start, cp_end, bold, std::nullopt, 20, font};
}

// Body X and Y (Y in two runs), an empty paragraph, footnote Z; a table
// whose cells are not page text.
DocDocument sample() {
    DocDocument document;
    document.paragraphs = {para("X", 0), para("", 2), para("Yes", 3)};
    document.footnotes = {para("Z", 10)};
    document.text_boxes = {para("B", 8)};
    // The bounds 3, 4 and 6 split "Yes" after its first letter. No run reaches CP 8 or 10, where B
    // and Z start.
    document.character_runs =
        intern_char_runs(std::vector<DocCharRun>{run(0, 1, true, 0), run(3, 4), run(4, 6, false, 7)});
    document.fonts = {"Serif"};
    core::PageTable table;
    table.rows.resize(1);
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].text = "cell";
    document.tables = {table};
    document.metadata.title = "Title";
    document.metadata.page_count = 1;
    return document;
}

TEST(DocPage, TextJoinsTheNonEmptyParagraphsOfEveryStory) {
    // The empty paragraph at CP 2 adds no newline of its own.
    EXPECT_EQ(doc_page_text(sample()), "X\nYes\nB\nZ");
}

TEST(DocPage, SpansCountTheSpansBeforeEachParagraph) {
    const std::vector<core::TextSpan> spans = doc_page_spans(sample());
    std::vector<std::pair<std::string, double>> got;
    // y counts spans, not lines: X puts "Yes" at 1, and its two spans put B at 1 + 2 = 3.
    for (const core::TextSpan& span : spans)
        got.emplace_back(span.text, span.y);
    // X (1 span), Yes (2 spans), B and Z (no run: 1 plain span each).
    const std::vector<std::pair<std::string, double>> expected = {
        {"X", 0}, {"Y", 1}, {"es", 1}, {"B", 3}, {"Z", 4}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(spans[0].is_bold);
    EXPECT_EQ(spans[0].font_name.get(), std::optional<std::string>("Serif"));
    EXPECT_EQ(spans[0].font_size, 0);  // the run's size is not carried
    EXPECT_FALSE(spans[2].font_name.get());  // font 7 is past the table
    EXPECT_FALSE(spans[4].is_bold);
}

TEST(DocPage, LinesAreNumberedOverAllStories) {
    const std::vector<core::TextLine> lines = doc_page_lines(sample());
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Here the number is the line's index, so B is at 2, not at 3 as in doc_page_spans.
        EXPECT_EQ(lines[i].baseline, double(i));
        for (const core::TextSpan& span : lines[i].spans)
            EXPECT_EQ(span.y, double(i));
    }
    EXPECT_EQ(lines[1].spans.size(), 2u);
}

TEST(DocPage, TablesAndMetadataAreTheOpenedOnes) {
    const DocDocument document = sample();
    EXPECT_EQ(doc_page_tables(document), document.tables);
    EXPECT_EQ(doc_metadata(document).title, "Title");
    EXPECT_EQ(doc_metadata(document).page_count, 1u);
}

}  // namespace page_test
}  // namespace zarn::doc

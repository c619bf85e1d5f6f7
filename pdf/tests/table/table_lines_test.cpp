/*
 * Checks how settle_table_lines shares out a page's text between its tables and its running lines,
 * changing both lists in place. A line whose words a table shows in full leaves the text, and a
 * table that shows just part of a line is dropped, so that no line is torn. Words are matched by
 * span ordinal, through the table's shown_spans.
 */
#include "pdf/src/table/table_lines.h"

#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace table_lines_test {

using testing::table_cell;
using testing::table_of;
using testing::table_row;

PdfTextSpan span_with(std::string text, std::uint32_t ordinal) {
    PdfTextSpan span;
    span.text = std::move(text);
    span.ordinal = ordinal;
    return span;
}

PdfTextLine line_of(std::vector<PdfTextSpan> spans) { return PdfTextLine{std::move(spans), 0, false}; }

// A one-cell table showing the spans of these ordinals.
PdfTable showing(std::vector<std::uint32_t> ordinals) {
    // The cell text "cell" occurs nowhere on the page, so a match can come only from the ordinals.
    PdfTable table = table_of({table_row({table_cell(0, 0, 100, 10, "cell")})});
    table.shown_spans = std::move(ordinals);
    return table;
}

std::vector<std::string> texts_of(const std::vector<PdfTextLine>& lines) {
    std::vector<std::string> texts;
    for (const PdfTextLine& line : lines) {
        std::string text;
        // Span texts are joined with nothing between them; the space in "Bolts 120" is the blank
        // span with ordinal 1.
        for (const PdfTextSpan& span : line.spans)
            text += span.text;
        texts.push_back(text);
    }
    return texts;
}

// Lines: "Bolts 120" (ordinals 0, 1, 2 with a blank between), "Nuts" (3),
// and prose "After the table" (4).
std::vector<PdfTextLine> page_lines() {
    return {line_of({span_with("Bolts", 0), span_with(" ", 1), span_with("120", 2)}), line_of({span_with("Nuts", 3)}),
            line_of({span_with("After the table", 4)})};
}

TEST(SettleTableLines, EachLineGoesToATableOrToTheText) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint32_t>> tables;
        std::size_t tables_kept;
        std::vector<std::string> lines_left;
    };
    // A table with ordinals 0 and 3 shows "Bolts" without "120", so it is dropped whole and
    // "Nuts", which it did show in full, returns to the text. Split into two tables, just the one
    // with 0 goes and the other still takes "Nuts".
    const Case cases[] = {
        {"lines shown whole leave the text", {{0, 2, 3}}, 1, {"After the table"}},
        {"a blank the table missed counts for nothing", {{0, 1, 2}}, 1, {"Nuts", "After the table"}},
        {"a table cutting a line is dropped", {{0, 3}}, 0, {"Bolts 120", "Nuts", "After the table"}},
        {"only the table that cuts goes", {{0}, {3}}, 1, {"Bolts 120", "After the table"}},
        {"a table showing nothing of the page", {{}}, 1, {"Bolts 120", "Nuts", "After the table"}},
        {"ordinals past the page's are no words", {{3, 99}}, 1, {"Bolts 120", "After the table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTable> tables;
        for (const auto& ordinals : c.tables)
            tables.push_back(showing(ordinals));
        std::vector<PdfTextLine> lines = page_lines();
        settle_table_lines(tables, lines);
        EXPECT_EQ(tables.size(), c.tables_kept);
        EXPECT_EQ(texts_of(lines), c.lines_left);
    }
}

// Reading order may cut one span in two (a right-to-left word beside a
// number); both pieces keep the span's ordinal and count as one word.
TEST(SettleTableLines, ASpanCutInTwoCountsOnce) {
    // The line has three pieces but two ordinals, and the table lists 7 once. Counting pieces
    // would find two words shown out of three and drop the table for cutting the line.
    std::vector<PdfTextLine> lines{line_of({span_with("abc", 7), span_with("123", 7), span_with("x", 8)})};
    std::vector<PdfTable> tables{showing({7, 8})};
    settle_table_lines(tables, lines);
    EXPECT_EQ(tables.size(), 1u);
    EXPECT_TRUE(lines.empty());
}

}  // namespace table_lines_test
}  // namespace zarn::pdf

/*
 * Exercises reading and collecting lines that are held as runs, stretches of text that carry a
 * line count, traits and a number of quote markers to strip. A LineCursor walks the lines of one
 * or more runs, and a LineCollector gathers lines from a cursor into new runs, joining neighbours
 * where it can. The runs of one collector can feed the cursor of the next, which is how nested
 * levels are imitated here.
 */
#include "markdown/src/block/lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::markdown {
namespace lines_test {

// Copies the lines into strings so they can be compared by value. The position must equal the
// number of lines already read, also when the cursor crosses from one run into the next.
std::vector<std::string> read_all(std::span<const LineRun> runs) {
    std::vector<std::string> lines;
    LineCursor cursor(runs);
    while (!cursor.at_end()) {
        EXPECT_EQ(cursor.position(), lines.size());
        lines.emplace_back(cursor.line());
        cursor.advance();
    }
    return lines;
}

TEST(LineCursor, SplitsTextAtEveryLineFeed) {
    struct Case {
        std::string_view text;
        std::vector<std::string> lines;
    };
    // The count is the number of line feeds plus one, so empty text is one empty line and a final
    // line feed adds another.
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LineRun run = text_lines(c.text);
        EXPECT_EQ(run.count, c.lines.size());
        EXPECT_EQ(read_all(std::span<const LineRun>(&run, 1)), c.lines);
    }
}

TEST(LineCursor, TakesTheRestOfARunAtOnce) {
    LineRun runs[] = {text_lines("a\nb\nc"), text_lines("d")};
    LineCursor cursor(runs);
    cursor.advance();
    // The cursor stands on "b" at position 1. Taking two lines moves it to position 3, the first
    // line of the second run.
    LineRun rest = cursor.take_rest_of_run();
    EXPECT_EQ(rest.text, "b\nc");
    EXPECT_EQ(rest.count, 2u);
    EXPECT_EQ(cursor.position(), 3u);
    EXPECT_EQ(cursor.line(), "d");
    cursor.advance();
    EXPECT_TRUE(cursor.at_end());
}

TEST(LineCollector, BorrowsNeighbouringUnchangedLinesAsOneRun) {
    std::string_view text = "> a\nb\nc\n> d\ne";
    LineRun whole = text_lines(text);
    LineCursor cursor(std::span<const LineRun>(&whole, 1));
    LineCollector collector;
    // Dropping "> " means the line no longer matches its source line, so it gets a run of its own.
    collector.add_changed(cursor.line().substr(2));
    cursor.advance();
    collector.add_unchanged(cursor, line_kind_trait(10));
    cursor.advance();
    collector.add_unchanged(cursor, line_kind_trait(9));
    cursor.advance();
    collector.add_changed(cursor.line().substr(2));
    cursor.advance();
    collector.add_unchanged(cursor, line_kind_trait(10));

    std::span<const LineRun> runs = collector.runs();
    // The runs are "a", "b\nc", "d" and "e". The changed line "d" keeps "e" from joining the
    // earlier unchanged lines.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].traits, unknown_line_traits);
    EXPECT_EQ(runs[1].text, "b\nc");
    EXPECT_EQ(runs[1].count, 2u);
    // A joined run carries the traits of both its lines, so it tells which kinds occur but not on
    // which line.
    EXPECT_EQ(runs[1].traits, line_kind_trait(9) | line_kind_trait(10));
    EXPECT_EQ(runs[3].text, "e");
    EXPECT_EQ(read_all(runs), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(collector.joined(), "a\nb\nc\nd\ne");

    // A level below borrows the stored views the same way.
    LineCursor inner(runs);
    inner.advance();
    LineCollector nested;
    nested.add_unchanged(inner, line_kind_trait(10));
    inner.advance();
    nested.add_run(inner.take_rest_of_run());
    EXPECT_EQ(read_all(nested.runs()), (std::vector<std::string>{"b", "c"}));
}

TEST(LineCursor, StripsQuoteMarkersAsItReads) {
    struct Case {
        std::string_view line;
        std::uint8_t marks;
        std::string_view expected;
    };
    // One step trims the line, then drops one marker and at most one space after it, so ">  a"
    // keeps a space. Surplus steps leave an empty line, and zero marks leave the line untouched,
    // spaces included.
    const Case cases[] = {
        {"> a", 1, "a"},
        {">a", 1, "a"},
        {">  a", 1, " a"},
        {"   > a  ", 1, "a"},
        {"> > > a", 2, "> a"},
        {">>>a", 3, "a"},
        {"> \t> a", 2, "a"},
        {"> >", 2, ""},
        {">", 3, ""},
        {"\xE3\x80\x80> a", 1, "a"},  // an ideographic space is trimmed too
        {"> a", 0, "> a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LineRun run = text_lines(c.line);
        run.quote_marks = c.marks;
        EXPECT_EQ(read_all(std::span<const LineRun>(&run, 1)), std::vector<std::string>{std::string(c.expected)});
        // Stripping several marks in the cursor must match stripping them one at a time, as nested
        // levels would.
        std::string_view stepwise = c.line;
        for (std::uint8_t i = 0; i < c.marks; ++i)
            stepwise = strip_quote_mark(stepwise);
        EXPECT_EQ(stepwise, c.expected);
    }
}

TEST(LineCollector, BorrowsQuotedLinesAsOneRunPerStretch) {
    std::string_view text = "> a\n>b\nlazy\n> > c\n> d";
    LineRun whole = text_lines(text);
    LineCursor cursor(std::span<const LineRun>(&whole, 1));
    LineCollector collector;
    collector.add_quoted(cursor);
    cursor.advance();
    collector.add_quoted(cursor);
    cursor.advance();
    collector.add_unchanged(cursor, line_kind_trait(10));
    cursor.advance();
    collector.add_quoted(cursor);
    cursor.advance();
    collector.add_quoted(cursor);

    std::span<const LineRun> runs = collector.runs();
    // Quoted lines keep their markers in the borrowed text, and quote_marks tells the cursor to
    // strip them on reading. The lazy line has no marker, so it needs a separate run with zero
    // marks and splits the quoted lines in two.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "> a\n>b");
    EXPECT_EQ(runs[0].quote_marks, 1u);
    EXPECT_EQ(runs[1].quote_marks, 0u);
    EXPECT_EQ(runs[2].text, "> > c\n> d");
    EXPECT_EQ(read_all(runs), (std::vector<std::string>{"a", "b", "lazy", "> c", "d"}));

    // The level below strips one marker more from the lines it takes, and
    // past max_quote_marks keeps views of its own.
    LineCursor inner(runs);
    // Three steps lead past "a", "b" and "lazy" to the line that reads "> c" at this level.
    for (int i = 0; i < 3; ++i)
        inner.advance();
    LineCollector nested;
    nested.add_quoted(inner);
    EXPECT_EQ(nested.runs()[0].quote_marks, 2u);
    EXPECT_EQ(read_all(nested.runs()), (std::vector<std::string>{"c"}));

    // With three markers over the limit, the cursor already shows ">>> x". Adding it as quoted
    // strips one more, and the result ">> x" is stored with a count of zero because the count
    // cannot go higher.
    std::string deep = std::string(max_quote_marks + 3, '>') + " x";
    LineRun at_limit = text_lines(deep);
    at_limit.quote_marks = max_quote_marks;
    LineCursor deepest(std::span<const LineRun>(&at_limit, 1));
    LineCollector beyond;
    beyond.add_quoted(deepest);
    EXPECT_EQ(beyond.runs()[0].quote_marks, 0u);
    EXPECT_EQ(read_all(beyond.runs()), std::vector<std::string>{">> x"});
}

}  // namespace lines_test
}  // namespace zarn::markdown

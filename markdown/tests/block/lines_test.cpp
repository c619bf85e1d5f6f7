#include "markdown/src/block/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::markdown {
namespace {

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
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].traits, unknown_line_traits);
    EXPECT_EQ(runs[1].text, "b\nc");
    EXPECT_EQ(runs[1].count, 2u);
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

}  // namespace
}  // namespace zarn::markdown

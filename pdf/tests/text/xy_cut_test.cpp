#include "pdf/src/text/xy_cut.h"

#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace xy_cut_test {

using testing::span;
using testing::span_texts;

using Texts = std::vector<std::vector<std::string>>;

Texts partition_texts(const std::vector<SpanPartition>& partitions) {
    Texts texts;
    for (const auto& partition : partitions)
        texts.push_back(span_texts(partition));
    return texts;
}

// A line of prose: one span of five words (never sparse), 200 wide.
PdfTextSpan prose(const std::string& name, double x, double y, double width = 200) {
    return span(name + " has five words here").at(x, y).width(width);
}

TEST(XyCut, SmallOrDeepGroupsStayWhole) {
    // Two columns that would be cut at any depth up to 3.
    std::vector<PdfTextSpan> columns = {prose("a", 72, 700), prose("b", 320, 700), prose("c", 72, 688),
                                        prose("d", 320, 688)};
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::uint32_t depth;
        std::size_t partitions;
    };
    const Case cases[] = {
        {"no span", {}, 0, 1},
        {"one span", {prose("a", 72, 700)}, 0, 1},
        {"depth 4", columns, 4, 1},
        {"depth 3", columns, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto partitions = xy_cut(c.spans, c.depth, nullptr);
        ASSERT_EQ(partitions.size(), c.partitions);
        if (c.partitions == 1) {
            EXPECT_EQ(span_texts(partitions[0]), span_texts(c.spans));
        }
    }
}

TEST(XyCut, PageLevelCutsOnlyBetweenColumns) {
    // One column, every line at x = 72, with a blank band of 100 between
    // two paragraphs: no vertical candidate, so no horizontal cut either.
    std::vector<PdfTextSpan> spans;
    for (int line = 0; line < 4; ++line)
        spans.push_back(prose("top" + std::to_string(line), 72, 700 - 12.0 * line));
    for (int line = 0; line < 4; ++line)
        spans.push_back(prose("bottom" + std::to_string(line), 72, 550 - 12.0 * line));
    auto partitions = xy_cut(spans, 0, nullptr);
    ASSERT_EQ(partitions.size(), 1u);
    EXPECT_EQ(span_texts(partitions[0]), span_texts(spans));
}

TEST(XyCut, TwoColumnsOfProseAreCutThenSplitAtParagraphs) {
    // Each column: three lines, a paragraph gap of 24 (>= 1.5 x 10), three
    // lines; the lines are painted alternating between the columns.
    std::vector<PdfTextSpan> spans;
    const double ys[] = {700, 688, 676, 652, 640, 628};
    for (int line = 0; line < 6; ++line) {
        spans.push_back(prose("L" + std::to_string(line), 72, ys[line]));
        spans.push_back(prose("R" + std::to_string(line), 320, ys[line]));
    }
    auto partitions = xy_cut(spans, 0, nullptr);
    Texts expected = {
        {"L0 has five words here", "L1 has five words here", "L2 has five words here"},
        {"L3 has five words here", "L4 has five words here", "L5 has five words here"},
        {"R0 has five words here", "R1 has five words here", "R2 has five words here"},
        {"R3 has five words here", "R4 has five words here", "R5 has five words here"},
    };
    EXPECT_EQ(partition_texts(partitions), expected);

    // The same cut as positions in the list, which stays as it is.
    Texts by_position;
    for (const auto& block : xy_cut_positions(spans, 0, nullptr)) {
        by_position.emplace_back();
        for (std::size_t position : block)
            by_position.back().push_back(spans[position].text);
    }
    EXPECT_EQ(by_position, expected);
}

TEST(XyCut, EqualScoresGoToTheVerticalCut) {
    // At depth 1: starts 0 and 30 in both rows (gap 30 x all rows = 30) and
    // rows spanning the whole group. A row gap of 30 scores 30 too and the
    // columns are cut first; 31 scores more and the rows are cut first.
    struct Case {
        double row_gap;
        Texts partitions;
    };
    const Case cases[] = {
        {30, {{"a one two three"}, {"c one two three"}, {"b one two three"}, {"d one two three"}}},
        {31, {{"a one two three", "b one two three"}, {"c one two three", "d one two three"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row_gap);
        std::vector<PdfTextSpan> spans = {
            span("a one two three").at(0, 100).width(20),
            span("b one two three").at(30, 100).width(20),
            span("c one two three").at(0, 100 - c.row_gap).width(20),
            span("d one two three").at(30, 100 - c.row_gap).width(20),
        };
        EXPECT_EQ(partition_texts(xy_cut(spans, 1, nullptr)), c.partitions);
    }
}

TEST(XyCut, HorizontalCutNeedsGapAndWidth) {
    // At depth 1, rows of single spans starting at x = 0 (no vertical
    // candidate). The bottom rows span `width` of a group 100 wide; the
    // threshold is 1.5 x the median font size 10.
    struct Case {
        const char* name;
        std::vector<double> ys;
        std::vector<double> widths;
        Texts partitions;
    };
    const Case cases[] = {
        {"full rows 10 apart", {100, 90}, {100, 100}, {{"r0 has five words here", "r1 has five words here"}}},
        {"full rows 15 apart", {100, 85}, {100, 100}, {{"r0 has five words here"}, {"r1 has five words here"}}},
        // Two rows of 40 % under a full one: neither pair spans half the
        // group, whatever the gap.
        {"rows of 40 %",
         {300, 200, 100},
         {100, 40, 40},
         {{"r0 has five words here", "r1 has five words here", "r2 has five words here"}}},
        // 50 % is enough; of the equal scores the lowest pair is cut first.
        {"rows of 50 %",
         {300, 200, 100},
         {100, 50, 50},
         {{"r0 has five words here"}, {"r1 has five words here"}, {"r2 has five words here"}}},
        // Width 0 everywhere: the group has no width, so no cut.
        {"no width", {100, 0}, {0, 0}, {{"r0 has five words here", "r1 has five words here"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (std::size_t i = 0; i < c.ys.size(); ++i)
            spans.push_back(prose("r" + std::to_string(i), 0, c.ys[i], c.widths[i]));
        EXPECT_EQ(partition_texts(xy_cut(spans, 1, nullptr)), c.partitions);
    }
}

TEST(XyCut, SparseSideRefusesTheCut) {
    // Page numbers at x = 40 beside prose lines at x = 100: the gap is found,
    // but the numbers hold one word per row, so the group stays one
    // partition, left spans before right ones.
    std::vector<PdfTextSpan> spans;
    for (int line = 0; line < 4; ++line) {
        spans.push_back(span(std::to_string(line + 1)).at(40, 700 - 12.0 * line).width(5));
        spans.push_back(prose("p" + std::to_string(line), 100, 700 - 12.0 * line));
    }
    Texts expected = {{"1", "2", "3", "4", "p0 has five words here", "p1 has five words here",
                       "p2 has five words here", "p3 has five words here"}};
    EXPECT_EQ(partition_texts(xy_cut(spans, 0, nullptr)), expected);

    // Four words per row on the left are enough to cut.
    for (auto& s : spans)
        if (s.x == 40)
            s.text += " a b c";
    EXPECT_EQ(xy_cut(spans, 0, nullptr).size(), 2u);
}

TEST(SplitBlocks, SpansOnTheCutGoRightAndUp) {
    // Centres 10 and 50 (a span of width 20 at x = 40); baselines 100 and 50.
    std::vector<PdfTextSpan> spans = {span("a one two three").at(0, 50).width(20),
                                      span("b one two three").at(40, 100).width(20)};
    EXPECT_EQ(partition_texts(split_blocks_at_x(spans, 50, 3, nullptr)),
              (Texts{{"a one two three"}, {"b one two three"}}));
    EXPECT_EQ(partition_texts(split_blocks_at_x(spans, 50.000001, 3, nullptr)),
              (Texts{{"a one two three", "b one two three"}}));
    // The upper side comes first.
    EXPECT_EQ(partition_texts(split_blocks_at_y(spans, 100, 3, nullptr)),
              (Texts{{"b one two three"}, {"a one two three"}}));
    EXPECT_EQ(partition_texts(split_blocks_at_y(spans, 100.000001, 3, nullptr)),
              (Texts{{"a one two three", "b one two three"}}));
    // Nothing to split: one empty partition.
    EXPECT_EQ(partition_texts(split_blocks_at_y({}, 0, 3, nullptr)), (Texts{{}}));
}

TEST(IsSparsePartition, WordsPerRow) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        bool sparse;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"one word", {span("12").at(0, 100)}, true},
        {"four words", {span("one two three four").at(0, 100)}, false},
        // Words of every span of a row count; runs of white space (a tab, a
        // no-break space) separate words but make none.
        {"words across spans", {span("one  two").at(0, 100), span("\tthree\xC2\xA0" "four ").at(50, 101.5)}, false},
        // 7 words over 2 rows: 3.5 per row.
        {"two rows", {span("one two three four").at(0, 100), span("five six seven").at(0, 103.8)}, true},
        {"white space only", {span(" \t ").at(0, 100)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_sparse_partition(c.spans), c.sparse);
    }
}

}  // namespace xy_cut_test
}  // namespace zarn::pdf

/*
 * Pins down when a table found by text alignment widens to take in the rest of a text line whose
 * other words one of its rows already holds. The growth tests build a small table, a page of six
 * spans with their line lists, and a list saying which span landed in which cell. They then call
 * grow_over_lines, which changes the table in place and returns whether it did, and read the boxes
 * back. The last test covers prepared_lines, which makes the line lists the growth tests feed in.
 */
#include "pdf/src/table/line_growth.h"

#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zarn::pdf {
namespace line_growth_test {

using testing::span;
using testing::table_cell;
using testing::table_of;
using testing::table_row;

// Two columns 180..240 and 240..300 over rows round 700 and 688.
PdfTable two_by_two(PdfTableKind kind = PdfTableKind::TextAlignment) {
    return table_of({table_row({table_cell(180, 695, 240, 705, "1"), table_cell(240, 695, 300, 705, "bolt")}),
                     table_row({table_cell(180, 683, 240, 693, "2"), table_cell(240, 683, 300, 693, "hinge")})},
                    kind);
}

// The prepared spans and their lines: a line "Id Part" (spans 0 and 1,
// line 0) whose "Part" the table's first row holds, then "1 bolt" (2, 3;
// line 1) and "2 hinge" (4, 5; line 2).
struct Page {
    std::vector<PdfTextSpan> spans;
    PreparedLines lines;
};

Page page(double id_x, double id_y) {
    Page p;
    p.spans = {span("Id").at(id_x, id_y).width(10), span("Part").at(245, 701).width(20),
               span("1").at(230, 700).width(5),    span("bolt").at(245, 700).width(20),
               span("2").at(230, 688).width(5),    span("hinge").at(245, 688).width(25)};
    const std::vector<std::uint32_t> input_line{0, 0, 1, 1, 2, 2};
    // Each input span stays a prepared span of its own here, so span numbers mean the same in
    // input_line, in the taken lists and in p.spans.
    const std::vector<std::uint32_t> holder{0, 1, 2, 3, 4, 5};
    p.lines = prepared_lines(input_line, holder, p.spans.size());
    return p;
}

TEST(GrowOverLines, OuterColumnsTakeTheRestOfALineBesideARow) {
    struct Case {
        const char* name;
        double id_x;
        double id_y;
        // Each entry reads span, row, column: {4, 1, 0} puts "2" in the first cell of the second
        // row.
        std::vector<TakenSpan> taken;
        bool grows;
        double left;
    };
    const Case cases[] = {
        {"a word beside a row", 150, 700, {{1, 0, 1}, {2, 0, 0}, {3, 0, 1}, {4, 1, 0}, {5, 1, 1}}, true, 150},
        {"a word of the line on no row of the table", 150, 730, {{1, 0, 1}, {2, 0, 0}, {3, 0, 1}, {4, 1, 0}, {5, 1, 1}}, false, 180},
        {"a word of the line inside the table's width", 200, 700, {{1, 0, 1}, {2, 0, 0}, {3, 0, 1}, {4, 1, 0}, {5, 1, 1}}, false, 180},
        {"lines the table took whole", 150, 700, {{2, 0, 0}, {3, 0, 1}, {4, 1, 0}, {5, 1, 1}}, false, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p = page(c.id_x, c.id_y);
        PdfTable table = two_by_two();
        EXPECT_EQ(grow_over_lines(table, c.taken, p.lines, p.spans), c.grows);
        EXPECT_EQ(table.bbox.x0, c.left);
        // The second row gains no word, yet its first cell must move to the same left edge, or the
        // column would no longer line up from row to row.
        EXPECT_EQ(table.rows[1].cells.front().bbox.x0, c.left);
        if (c.grows) {
            EXPECT_EQ(table.rows[0].cells[0].text, "");
        }
    }
}

// A word beside the table counts when its baseline lies within the height
// of any row, edges included, whatever order the rows come in; not in the
// gap between two rows, nor on a row whose height is NaN or upside down.
TEST(GrowOverLines, AWordBesideCountsOnTheHeightOfAnyRow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Heights are deliberately out of order and partly broken: 683..693, NaN..740, 730..720,
    // 700..705 and 690..697. So 697 still counts through the last row, 698 falls in the gap below
    // 700, and 725 and 735 meet just the upside-down and the NaN row.
    PdfTable table = table_of(
        {table_row({table_cell(180, 683, 240, 693), table_cell(240, 683, 300, 693)}),
         table_row({table_cell(180, nan, 240, 740), table_cell(240, nan, 300, 740)}),
         table_row({table_cell(180, 730, 240, 720), table_cell(240, 730, 300, 720)}),
         table_row({table_cell(180, 700, 240, 705), table_cell(240, 700, 300, 705)}),
         table_row({table_cell(180, 690, 240, 697), table_cell(240, 690, 300, 697)})},
        PdfTableKind::TextAlignment);
    struct Case {
        double id_y;
        bool grows;
    };
    const Case cases[] = {
        {688, true},  {683, true},  {697, true},   {698, false}, {700, true},
        {705, true},  {706, false}, {725, false},  {735, false}, {nan, false},
    };
    // Spans 1 to 3 sit near 700, which is the fourth row in stored order, and spans 4 and 5 at 688
    // are in the first.
    const std::vector<TakenSpan> taken{{1, 3, 1}, {2, 3, 0}, {3, 3, 1}, {4, 0, 0}, {5, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id_y);
        Page p = page(150, c.id_y);
        // Growing changes the table in place, so each height starts from a new copy with its left
        // edge at 180.
        PdfTable grown = table;
        EXPECT_EQ(grow_over_lines(grown, taken, p.lines, p.spans), c.grows);
        EXPECT_EQ(grown.bbox.x0, c.grows ? 150 : 180);
    }
}

TEST(GrowOverLines, RuledTablesNeverGrow) {
    Page p = page(150, 700);
    // The spans and the taken list equal those of the first growing case above, so the kind alone
    // decides the result.
    PdfTable table = two_by_two(PdfTableKind::Ruled);
    const std::vector<TakenSpan> taken{{1, 0, 1}, {2, 0, 0}, {3, 0, 1}, {4, 1, 0}, {5, 1, 1}};
    EXPECT_FALSE(grow_over_lines(table, taken, p.lines, p.spans));
    EXPECT_EQ(table.bbox.x0, 180);
}

TEST(PreparedLines, EachLineListsItsPreparedSpans) {
    // Input spans 0..3 on lines 0, 0, 1, 1; spans 0 and 1 joined into
    // prepared span 0.
    const std::vector<std::uint32_t> input_line{0, 0, 1, 1};
    const std::vector<std::uint32_t> holder{0, 0, 1, 2};
    const PreparedLines lines = prepared_lines(input_line, holder, 3);
    EXPECT_EQ(lines.line_of, (std::vector<std::uint32_t>{0, 1, 1}));
    EXPECT_EQ(lines.first, (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(lines.spans, (std::vector<std::uint32_t>{0, 1, 2}));
}

}  // namespace line_growth_test
}  // namespace zarn::pdf

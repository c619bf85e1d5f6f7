/*
 * Checks the cutting of table rows that cover several text baselines into one row per record, a
 * record starting where the row's first cell has text. Cuts come from the page's spans, not from
 * the text stored in the cells, and the tables are changed in place. Fixed cases pin each
 * threshold, and a random test compares the result with plain_cuts, a slow scan written from the
 * same rules. The remaining tests cover what the new cells look like, tables that must stay
 * untouched, merged cells and the limit on cells.
 */
#include "pdf/src/table/row_split.h"

#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include "core/src/unicode.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace row_split_test {

using testing::span;
using testing::table_cell;
using testing::table_of;
using testing::table_row;

const double nan = std::numeric_limits<double>::quiet_NaN();

// Splits with a sink that keeps nothing.
void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans) {
    // Warnings vanish with this local sink. The budget test, which reads them, calls the
    // three-argument function with a sink of its own.
    testing::RecordingSink sink;
    pdf::split_rows_by_baselines(tables, spans, sink);
}

// One row of two cells over x 100..300, y 600..720, with text in them.
PdfTable one_row() {
    return table_of({table_row({table_cell(100, 600, 200, 720, "a"), table_cell(200, 600, 300, 720, "b")}, true)});
}

// The y edges of the rows after splitting, top first.
std::vector<double> row_edges(const PdfTable& table) {
    // Neighbouring rows share an edge, so the top of each row plus the bottom of the last gives
    // the full list. Each row must have at least one cell, as front() is called on it.
    std::vector<double> edges;
    for (const PdfTableRow& row : table.rows)
        edges.push_back(row.cells.front().bbox.y1);
    edges.push_back(table.rows.back().cells.front().bbox.y0);
    return edges;
}

TEST(SplitRowsByBaselines, CutsHalfwayBetweenBaselineGroups) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::vector<double> edges;  // the row's edges afterwards, top first
    };
    // The tolerance is 0.6 times the upper middle font size, but at least 2, and a gap must exceed
    // it to split. Sizes 4 and 10 give 0.6 * 10 = 6, so baselines 5 apart stay together. In the
    // chain case each step is 1.5, below 2, so the four lines form one group although the ends are
    // 4.5 apart. For the group means, (699.5 + 660) / 2 = 679.75 and (660 + 640.5) / 2 = 650.25.
    const Case cases[] = {
        {"3 apart, median size 4: tolerance 2.4",
         {span("a").at(120, 700).size(4), span("b").at(130, 697).size(4)}, {720, 698.5, 600}},
        {"3 apart, median size 6: tolerance 3.6",
         {span("a").at(120, 700).size(6), span("b").at(130, 697).size(6)}, {720, 600}},
        {"exactly the tolerance apart stays", {span("a").at(120, 700).size(5), span("b").at(130, 697).size(5)},
         {720, 600}},
        {"tolerance at least 2: 2 apart stays", {span("a").at(120, 700).size(1), span("b").at(130, 698).size(1)},
         {720, 600}},
        {"tolerance at least 2: 2.5 apart splits",
         {span("a").at(120, 700).size(1), span("b").at(130, 697.5).size(1)}, {720, 698.75, 600}},
        {"just over 2 apart stays under a wider tolerance",
         {span("a").at(120, 700).size(10), span("b").at(130, 697.9).size(10)}, {720, 600}},
        {"upper middle size of an even count",
         {span("a").at(120, 700).size(4), span("b").at(130, 695).size(10)}, {720, 600}},
        {"NaN sizes: tolerance 2", {span("a").at(120, 700).size(nan), span("b").at(130, 697).size(nan)},
         {720, 698.5, 600}},
        {"groups chain from their last baseline",
         {span("a").at(120, 700).size(1), span("b").at(120, 698.5).size(1), span("c").at(120, 697).size(1),
          span("d").at(120, 695.5).size(1)},
         {720, 600}},
        {"group means, in any stream order",
         {span("a").at(120, 640).size(2), span("b").at(120, 700).size(2), span("c").at(220, 699).size(2),
          span("d").at(220, 641).size(2), span("e").at(120, 660).size(2)},
         {720, 679.75, 650.25, 600}},  // means 699.5, 660, 640.5
        {"lines of a later cell alone stay with their record",
         {span("a").at(120, 700), span("b").at(220, 700), span("c").at(220, 680)}, {720, 600}},
        {"a record at every line of the first cell",
         {span("a").at(120, 700), span("b").at(220, 700), span("c").at(220, 680), span("d").at(120, 650),
          span("e").at(220, 650)},
         {720, 665, 600}},
        {"a first cell set at its record's foot",
         {span("b").at(220, 700), span("a").at(120, 680), span("c").at(220, 680), span("d").at(120, 650)},
         {720, 665, 600}},
        {"one baseline", {span("a").at(120, 700), span("b").at(220, 700)}, {720, 600}},
        {"one span", {span("a").at(120, 700)}, {720, 600}},
        {"blank spans do not count", {span("a").at(120, 700), span(" \t").at(220, 650)}, {720, 600}},
        {"spans outside the row do not count",
         {span("a").at(120, 700), span("b").at(320, 650), span("c").at(120, 599.9), span("d").at(nan, 650)},
         {720, 600}},
        {"mostly turned text stays", {span("a").at(120, 700).rotation(90), span("b").at(220, 650).rotation(-90)},
         {720, 600}},
        {"half turned is split",
         {span("a").at(120, 700).rotation(90), span("b").at(130, 650).rotation(45)}, {720, 675, 600}},
        {"one of three turned is split",
         {span("a").at(120, 700), span("b").at(220, 700).rotation(90), span("c").at(130, 650)}, {720, 675, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Splitting rewrites the table, so each case needs a new one.
        std::vector<PdfTable> tables = {one_row()};
        split_rows_by_baselines(tables, c.spans);
        EXPECT_EQ(row_edges(tables[0]), c.edges);
    }
}

TEST(SplitRowsByBaselines, GivesEachPartEmptyPlainCellsUnderTheOldOnes) {
    // A header row of a cell spanning two columns and one stored right to
    // left; a second row that does not split.
    PdfTable table = table_of({
        table_row({table_cell(100, 600, 200, 720, "wide"), table_cell(300, 600, 200, 720, "b")}, true),
        table_row({table_cell(100, 500, 300, 600, "kept")}),
    });
    // Spans above one are set so that the checks below can tell a reset from a value that was one
    // all along.
    table.rows[0].cells[0].col_span = 2;
    table.rows[0].cells[0].row_span = 3;
    // Copied before the split, to show later that a row without a cut comes through unchanged even
    // when another row of its table is rebuilt.
    const PdfTableRow kept = table.rows[1];
    std::vector<PdfTable> tables = {table};
    split_rows_by_baselines(tables, std::vector<PdfTextSpan>{span("a").at(120, 700), span("b").at(150, 650),
                                                             span("c").at(120, 550)});
    const PdfTable& split = tables[0];
    ASSERT_EQ(split.rows.size(), 3u);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        // The header mark stays with the topmost part; the part below it becomes an ordinary row.
        EXPECT_EQ(split.rows[r].is_header, r == 0);
        ASSERT_EQ(split.rows[r].cells.size(), 2u);
        for (const PdfTableCell& cell : split.rows[r].cells) {
            // The text "wide" cannot be shared out between the parts, so both start empty.
            EXPECT_EQ(cell.text, "");
            EXPECT_EQ(cell.col_span, 1u);
            EXPECT_EQ(cell.row_span, 1u);
        }
    }
    // The baselines 700 and 650 put the cut at 675. The second cell was stored from 300 to 200,
    // and its parts come back with the smaller x first.
    EXPECT_EQ(split.rows[0].cells[0].bbox, (TableBox{100, 675, 200, 720}));
    EXPECT_EQ(split.rows[1].cells[1].bbox, (TableBox{200, 600, 300, 675}));
    EXPECT_EQ(split.rows[2], kept);
    // Cuts fall inside the row, so the outline of the table does not move.
    EXPECT_EQ(split.bbox, table.bbox);
}

TEST(SplitRowsByBaselines, LeavesTablesWithoutASplitExactlyAsTheyWere) {
    // This cell has its corners swapped, so its x range runs from 300 to 100 and no span can lie
    // in it. Its equality check also shows that such boxes are not tidied up when the table has no
    // cut.
    PdfTable untouched = table_of({table_row({table_cell(300, 720, 100, 600, "x")}), table_row({})});
    PdfTable splits = one_row();
    std::vector<PdfTable> tables = {untouched, splits, PdfTable{}};
    split_rows_by_baselines(tables, std::vector<PdfTextSpan>{span("a").at(120, 700), span("b").at(130, 650),
                                                             span("c").at(120, 800)});
    EXPECT_EQ(tables[0], untouched);
    EXPECT_EQ(tables[1].rows.size(), 2u);
    EXPECT_TRUE(tables[2].rows.empty());

    // The vector tables held copies, so splits is still a whole row here. Its two baselines would
    // be far enough apart to cut, but spans without text do not count.
    std::vector<PdfTable> no_text = {splits};
    split_rows_by_baselines(no_text, std::vector<PdfTextSpan>{span("").at(120, 700), span("").at(220, 650)});
    EXPECT_EQ(no_text[0], splits);
}

// The row cuts by a scan of every span, for the comparison below: the row's
// extent, the qualifying spans, the turned-text rule, the tolerance from the
// upper middle size, groups chained from their last baseline, cuts halfway
// between group means. Empty when the row stays whole.
std::vector<double> plain_cuts(const PdfTableRow& row, const std::vector<PdfTextSpan>& spans) {
    if (row.cells.empty())
        return {};
    // NaN means "nothing seen yet": the folds have to prefer a number to NaN, or the extent would
    // stay NaN and no span would qualify. Row spans are not looked at here, which is enough
    // because the random tables set none.
    double x0 = nan, y0 = nan, x1 = nan, y1 = nan;
    for (const PdfTableCell& cell : row.cells) {
        x0 = fold_min(x0, cell.bbox.x0);
        y0 = fold_min(y0, cell.bbox.y0);
        x1 = fold_max(x1, cell.bbox.x1);
        y1 = fold_max(y1, cell.bbox.y1);
    }
    struct Pair {
        double y;
        double size;
        bool key;  // in the row's first cell
    };
    std::vector<Pair> pairs;
    std::size_t rotated = 0;
    const TableBox& first = row.cells.front().bbox;
    for (const PdfTextSpan& s : spans) {
        // A span belongs where its horizontal middle lies, so one that sticks out over an edge
        // still counts once. The range test is written as a negated "inside", which makes a NaN
        // middle or baseline fail it.
        double cx = s.x + 0.5 * s.width;
        if (core::trim_white_space(s.text).empty() || !(cx >= x0 && cx <= x1 && s.y >= y0 && s.y <= y1))
            continue;
        // Both directions of turning count alike, and exactly 45 degrees is not turned.
        rotated += std::fabs(s.rotation) > 45.0 ? 1 : 0;
        pairs.push_back({s.y, s.font_size, cx >= first.x0 && cx <= first.x1});
    }
    // More than half must be turned to keep the row whole: one of two gives 2 > 2, which is false,
    // so that row may still split. With fewer than two spans there is nothing to cut between.
    if ((!pairs.empty() && 2 * rotated > pairs.size()) || pairs.size() < 2)
        return {};
    std::vector<double> sizes;
    for (const Pair& pair : pairs)
        sizes.push_back(pair.size);
    // Top to bottom order is what lets the grouping below compare each baseline with just the one
    // before it.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return total_greater(a.y, b.y); });
    sort_values(sizes);
    double tolerance = std::max(0.6 * sizes[sizes.size() / 2], 2.0);
    // A value differs from itself only when it is NaN. The check is needed because std::max
    // returns its first argument when the comparison fails, so a NaN size would pass through and
    // no gap would ever exceed the tolerance.
    if (sizes[sizes.size() / 2] != sizes[sizes.size() / 2])
        tolerance = 2.0;
    struct Group {
        std::vector<double> ys;
        bool key = false;
    };
    std::vector<Group> groups = {{{pairs[0].y}, pairs[0].key}};
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        // The distance is measured to the last baseline added, not to the group's mean, so slowly
        // drifting lines chain together. A new group gets its first baseline right after this, so
        // ys.back() always has something to return.
        if (std::fabs(groups.back().ys.back() - pairs[i].y) > tolerance)
            groups.emplace_back();
        groups.back().ys.push_back(pairs[i].y);
        // One span in the first cell is enough to make the whole group the start of a record.
        groups.back().key = groups.back().key || pairs[i].key;
    }
    // A cut before every group with text in the first cell but the first
    // such group.
    auto mean = [](const std::vector<double>& ys) {
        double sum = 0;
        for (double y : ys)
            sum += y;
        return sum / double(ys.size());
    };
    std::vector<double> cuts = {y1};
    std::size_t records = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g].key)
            continue;
        // The cut uses the group directly above, whether or not that one has text in the first
        // cell. With groups at 700, 680 without such text, and 650, the cut is (680 + 650) / 2 =
        // 665, so the line at 680 stays with the record above it. Groups above the first record
        // get no cut and stay in its row.
        if (++records > 1)
            cuts.push_back((mean(groups[g - 1].ys) + mean(groups[g].ys)) / 2);
    }
    // Just the top edge is in the list, so there was at most one record.
    if (cuts.size() < 2)
        return {};
    cuts.push_back(y0);
    return cuts;
}

TEST(SplitRowsByBaselines, MatchesAScanOfEverySpan) {
    // A fixed seed makes a failing round repeatable, and the trace below names the round.
    std::mt19937 random(30110);
    // Zero becomes NaN and other values are multiples of a coarse step, so spans often land
    // exactly on cell edges and some boxes have missing sides.
    auto coordinate = [&](int range, double step) {
        int v = int(random() % unsigned(range + 1));
        return v == 0 ? nan : double(v) * step;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        PdfTable table;
        for (int r = 0; r < 3; ++r) {
            PdfTableRow row;
            // Zero cells is possible, which exercises rows that have no extent at all.
            int cells = int(random() % 3);
            for (int c = 0; c < cells; ++c) {
                double x = coordinate(20, 10);
                double y = coordinate(40, 2.5);
                row.cells.push_back(table_cell(x, y, x + coordinate(10, 10), y + coordinate(20, 2.5)));
            }
            table.rows.push_back(row);
        }
        std::vector<PdfTextSpan> spans;
        int count = int(random() % 30);
        for (int i = 0; i < count; ++i) {
            const char* texts[] = {"w", "", " "};
            spans.push_back(span(texts[random() % 3])
                                .at(coordinate(20, 10), coordinate(40, 2.5))
                                .size(coordinate(8, 1.5))
                                .rotation(random() % 4 == 0 ? 90 : 0));
        }
        std::vector<std::vector<double>> expected;
        bool any_split = false;
        for (const PdfTableRow& row : table.rows) {
            expected.push_back(plain_cuts(row, spans));
            any_split = any_split || !expected.back().empty();
        }
        std::vector<PdfTable> tables = {table};
        split_rows_by_baselines(tables, spans);
        // With no cut expected the row count is compared and the walk below is skipped.
        if (!any_split) {
            EXPECT_EQ(tables[0].rows.size(), table.rows.size());
            continue;
        }
        // Walk the rebuilt rows: a split row became cuts.size() - 1 rows
        // whose edges are the cuts.
        std::size_t at = 0;
        // r runs over the rows before the split and at over those after it. They drift apart by
        // the number of cuts met so far.
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            if (expected[r].empty()) {
                ASSERT_LT(at, tables[0].rows.size());
                EXPECT_EQ(tables[0].rows[at].cells.size(), table.rows[r].cells.size());
                ++at;
                continue;
            }
            // Part g lies between edge g and edge g + 1, so a list of n edges stands for n - 1
            // rows.
            for (std::size_t g = 0; g + 1 < expected[r].size(); ++g, ++at) {
                ASSERT_LT(at, tables[0].rows.size());
                const TableBox& box = tables[0].rows[at].cells.front().bbox;
                EXPECT_EQ(box.y1, fold_max(expected[r][g], expected[r][g + 1]));
                EXPECT_EQ(box.y0, fold_min(expected[r][g], expected[r][g + 1]));
            }
        }
        // Catches surplus rows at the end, which the walk itself would not notice.
        EXPECT_EQ(at, tables[0].rows.size());
    }
}

// A merged cell reaching down over the next row does not bring that row's
// baselines into its own row: the row stays whole and keeps the merge, so
// the merged cell's text can land in it.
TEST(SplitRowsByBaselines, MergedCellsReachingDownKeepTheirRow) {
    // The merged cell reaches down to 600 while the other cell of its row ends at 630. The
    // baselines at 610 thus lie in the merged cell's box but belong to the second row.
    PdfTableCell merged = table_cell(100, 600, 200, 660, "m");
    merged.row_span = 2;
    PdfTable table = table_of({table_row({merged, table_cell(200, 630, 300, 660, "a")}),
                               table_row({table_cell(200, 600, 300, 630, "b")})});
    std::vector<PdfTable> tables = {table};
    split_rows_by_baselines(tables, std::vector<PdfTextSpan>{span("a").at(240, 640), span("b").at(240, 610),
                                                             span("m").at(140, 610)});
    EXPECT_EQ(tables[0], table);

    // A row of merged cells only is measured by them and splits as before.
    PdfTable all_merged = table_of({table_row({merged})});
    tables = {all_merged};
    // Here 600..660 is the one extent available. Both baselines, 640 and 610, are in it and in the
    // first cell, so there is one cut.
    split_rows_by_baselines(tables, std::vector<PdfTextSpan>{span("a").at(140, 640), span("b").at(140, 610)});
    EXPECT_EQ(tables[0].rows.size(), 2u);
}

// A wide row over thousands of baselines would become millions of cells:
// the split stops at the page's budget with one warning, and the rows left
// whole keep their place.
TEST(SplitRowsByBaselines, StopsAtTheCellBudget) {
    PdfTableRow wide;
    for (int c = 0; c < 500; ++c)
        wide.cells.push_back(table_cell(100 + c, 0, 101 + c, 20000, "x"));
    std::vector<PdfTable> tables = {table_of({wide}), table_of({wide})};
    // Zero width puts the middle of each span at 100.5, inside the first column of 100..101, so
    // each line starts a record. Size 1 gives the minimum tolerance of 2, and the lines are 10
    // apart, so 800 lines make 800 rows. Both tables cover the same area and would split alike.
    std::vector<PdfTextSpan> spans;
    for (int line = 0; line < 800; ++line)
        spans.push_back(span("w").at(100.5, 10 + 10.0 * line).width(0).size(1));
    testing::RecordingSink sink;
    pdf::split_rows_by_baselines(tables, spans, sink);
    // 800 rows of 500 cells is 400,000 cells: the first table splits within
    // the budget, the second would pass it.
    EXPECT_EQ(tables[0].rows.size(), 800u);
    // The budget is shared by the tables of one call: a second 400,000 cells would bring the total
    // to 800,000, so this table stays whole rather than being split part of the way.
    EXPECT_EQ(tables[1].rows.size(), 1u);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].message,
              "table detection: row splitting reached 500000 cells, leaving the remaining rows whole");
    EXPECT_EQ(sink.records[0].kind, PdfWarningKind::ReadingOrder);
}

}  // namespace row_split_test
}  // namespace zarn::pdf

/*
 * Checks the numbers that describe a table's contents and the decision to keep or drop a table.
 * The inputs are small grids whose cells share edges, so ratios and areas can be worked out by
 * hand from the row, column and text counts. The statistics and the per-cell text area are tested
 * directly, then the keep decision is probed on both sides of its limits, for each table kind and
 * for the minimum area and text coverage. Tests that need an odd box or a header row change the
 * grid after it is built.
 */
#include "pdf/src/table/table_retention.h"

#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace table_retention_test {

using testing::table_cell;
using testing::table_of;

const double nan = std::numeric_limits<double>::quiet_NaN();

// `rows` rows of `columns` cells 100 wide and 20 high, the cell texts taken
// in row order from `texts` ("" where it runs out).
PdfTable grid(std::size_t rows, std::size_t columns, const std::vector<std::string>& texts,
              PdfTableKind kind = PdfTableKind::Ruled) {
    std::vector<PdfTableRow> table_rows;
    // Runs across row ends, so cell (r, c) takes text r * columns + c. It keeps counting once the
    // texts run out, which leaves the remaining cells empty.
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        PdfTableRow row;
        for (std::size_t c = 0; c < columns; ++c) {
            double x = 100.0 * double(c);
            // y grows upwards, so rows step down from 700: row 0 spans 680 to 700, row 1 spans 660
            // to 680.
            double y = 700.0 - 20.0 * double(r);
            row.cells.push_back(table_cell(x, y - 20, x + 100, y, next < texts.size() ? texts[next] : ""));
            ++next;
        }
        table_rows.push_back(row);
    }
    return table_of(table_rows, kind);
}

// Passed to a grid, a count below the number of cells fills the leading cells only: 6 texts in a
// 10 x 2 grid fill three rows and leave seven empty.
std::vector<std::string> repeat(std::size_t count, const std::string& text) {
    return std::vector<std::string>(count, text);
}

TEST(TableQualityStats, CountsFilledCellsRowsAndCoverage) {
    PdfTable table = grid(3, 2, {"a", " ", "b", "c", "", "\t"});
    // The header is the row with two filled cells, so the 1/3 below shows that header rows count
    // in the multi-cell ratio, while non_header_rows drops to 2.
    table.rows[1].is_header = true;
    TableQualityStats stats = table_quality_stats(table);
    EXPECT_EQ(stats.non_empty_cells, 3u);
    EXPECT_DOUBLE_EQ(stats.fill_ratio, 0.5);
    EXPECT_DOUBLE_EQ(stats.multi_cell_row_ratio, 1.0 / 3.0);  // only the middle row has two
    EXPECT_EQ(stats.non_header_rows, 2u);
    // Three filled cells of 2,000, each half covered, in a box of 12,000.
    EXPECT_DOUBLE_EQ(stats.text_coverage, 0.25);

    // Every cell filled, tiling the box: half of it.
    EXPECT_DOUBLE_EQ(table_quality_stats(grid(2, 3, repeat(6, "x"))).text_coverage, 0.5);
}

TEST(TableQualityStats, HandlesTablesWithoutCellsRowsOrArea) {
    PdfTable empty;
    TableQualityStats stats = table_quality_stats(empty);
    EXPECT_EQ(stats.fill_ratio, 0.0);
    EXPECT_EQ(stats.multi_cell_row_ratio, 0.0);
    EXPECT_EQ(stats.text_coverage, 0.0);

    // Rows exist but there are no cells to divide by: the fill ratio must come out as 0, not NaN,
    // and the rows still count as non-header.
    PdfTable rows_without_cells;
    rows_without_cells.rows.resize(2);
    stats = table_quality_stats(rows_without_cells);
    EXPECT_EQ(stats.fill_ratio, 0.0);
    EXPECT_EQ(stats.non_header_rows, 2u);

    struct Case {
        const char* name;
        TableBox box;
        bool first_cell_fills_box;
        double coverage;
    };
    // Each of the two cells brings 1,000 of text area. Over the 10 x 10 box that would be 2,000 /
    // 100 = 20, so the expected 1.0 shows the cap.
    const Case cases[] = {
        {"flat box", {0, 700, 200, 700}, false, 0.0},
        {"box reversed in x", {200, 600, 0, 700}, false, 0.0},
        {"NaN box", {nan, 600, 200, 700}, false, 0.0},
        {"box smaller than its text", {0, 690, 10, 700}, false, 1.0},
        {"infinite text area over an infinite box", {-INFINITY, 0, INFINITY, 1}, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable table = grid(1, 2, {"a", "b"});
        // Only an infinite cell makes the text area infinite too; infinity over infinity would be
        // NaN, yet full coverage is expected.
        if (c.first_cell_fills_box)
            table.rows[0].cells[0].bbox = c.box;
        table.bbox = c.box;
        EXPECT_EQ(table_quality_stats(table).text_coverage, c.coverage);
    }
}

// Blank text must skip the addition altogether: -0.0 + 0.0 is +0.0, so adding a zero area would
// already change the sign checked at the end.
TEST(AccumulateCellTextArea, AddsHalfTheCellAreaForAnyNumberOfLines) {
    struct Case {
        std::string text;
        TableBox box;
        double added;
    };
    // Line breaks don't change the result: three lines in 10 x 30 add 300 / 2 = 150, and "\n\na"
    // in 3 x 7 adds 21 / 2 = 10.5.
    const Case cases[] = {
        {"", {0, 0, 10, 10}, 0},
        {" \n\t", {0, 0, 10, 10}, 0},
        {"a", {0, 0, 10, 10}, 50},
        {"a\nb\nc", {0, 0, 10, 30}, 150},
        {"a\n", {0, 0, 10, 10}, 50},
        {"\n\na", {0, 0, 3, 7}, 10.5},
        {"a", {10, 10, 0, 0}, 50},   // reversed both ways: positive
        {"a", {0, 10, 10, 0}, -50},  // reversed once: negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PdfTableCell cell = table_cell(c.box.x0, c.box.y0, c.box.x1, c.box.y1, c.text);
        // Starting from 1.0 rather than 0 tells a sum that is added to from one that is
        // overwritten.
        EXPECT_DOUBLE_EQ(accumulate_cell_text_area(1.0, cell), 1.0 + c.added);
    }
    // An empty cell leaves the sum's bits alone, -0.0 included.
    EXPECT_TRUE(std::signbit(accumulate_cell_text_area(-0.0, table_cell(0, 0, 10, 10))));
}

TEST(KeepTable, AppliesTheThresholdsOfEachKind) {
    using Kind = PdfTableKind;
    struct Case {
        const char* name;
        PdfTable table;
        bool kept;
    };
    // For ruled tables the filled count alone does not decide: 3 filled cells pass in a row of 4
    // but fail in a row of 3 and in a 3 x 3 grid. In the last text grid two rows hold a pair and
    // four hold a single cell, so the multi-cell ratio is 2/10 although 8 of 20 cells are filled.
    const Case cases[] = {
        {"ruled: one row of 5 filled cells", grid(1, 5, repeat(5, "x")), true},
        {"ruled: one row of 3 filled cells", grid(1, 3, repeat(3, "x")), false},
        {"ruled: one row of 4 cells, 3 filled", grid(1, 4, repeat(3, "x")), true},
        {"ruled: 3 rows of 1 filled cell", grid(3, 1, repeat(3, "x")), false},
        {"ruled: 4 rows of 1 filled cell", grid(4, 1, repeat(4, "x")), true},
        {"ruled: 2 rows of 1 cell", grid(2, 1, repeat(2, "x")), false},
        {"ruled: 1 row of 1 cell", grid(1, 1, repeat(1, "x")), false},
        {"ruled: 2 x 2 all filled", grid(2, 2, repeat(4, "x")), true},
        {"ruled: 3 x 3 with 3 filled", grid(3, 3, repeat(3, "x")), false},
        {"ruled: fill ratio 4/20 = 0.2 passes", grid(4, 5, repeat(4, "x")), true},
        {"ruled: fill ratio 4/21 is below 0.2", grid(7, 3, repeat(4, "x")), false},
        {"ruled: no filled cell", grid(4, 4, repeat(16, " ")), false},
        {"h-rules: fill 0.2 passes", grid(1, 5, repeat(1, "x"), Kind::HorizontalRules), true},
        {"h-rules: fill 0.19 fails", grid(1, 100, repeat(19, "x"), Kind::HorizontalRules), false},
        {"h-rules: a single cell is enough", grid(1, 1, repeat(1, "x"), Kind::HorizontalRules), true},
        {"text: two rows fail", grid(2, 2, repeat(4, "x"), Kind::TextAlignment), false},
        {"text: three rows pass", grid(3, 2, repeat(6, "x"), Kind::TextAlignment), true},
        {"text: multi-cell rows 3/10 = 0.3 pass", grid(10, 2, repeat(6, "x"), Kind::TextAlignment), true},
        {"text: multi-cell rows 2/10 fail",
         grid(10, 2, {"x", "x", "x", "x", "x", "", "x", "", "x", "", "x", ""}, Kind::TextAlignment), false},
        {"no rows", PdfTable{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A minimum of 0 takes the area limit out of play. Coverage is half the fill ratio in
        // these grids, so even 4/21 gives about 0.095, well over the 0.03 limit tested further
        // down.
        EXPECT_EQ(keep_table(0.0, c.table), c.kept);
    }
}

TEST(KeepTable, CountsHeaderRowsOutOfTextTables) {
    PdfTable table = grid(3, 2, repeat(6, "x"), PdfTableKind::TextAlignment);
    // Proves the table passes before the flag is set, so the header alone causes the rejection: it
    // leaves two rows where three are needed.
    ASSERT_TRUE(keep_table(0.0, table));
    table.rows[0].is_header = true;
    EXPECT_FALSE(keep_table(0.0, table));
}

TEST(KeepTable, NeedsTheMinimumAreaAndTextCoverage) {
    // A 612 x 792 page: 0.005 of it.
    const double page_minimum = 612.0 * 792.0 * 0.005;
    EXPECT_DOUBLE_EQ(page_minimum, 2423.52);

    PdfTable table = grid(2, 2, repeat(4, "x"));  // 200 x 40 = 8,000
    EXPECT_TRUE(keep_table(page_minimum, table));
    // The minimum is inclusive: an area equal to it is kept.
    EXPECT_TRUE(keep_table(8000.0, table));
    EXPECT_FALSE(keep_table(8000.5, table));
    EXPECT_FALSE(keep_table(INFINITY, table));

    // A cell of 6 x 1 covers 3 in a box of 100: coverage 0.03 exactly stays,
    // a hair less goes.
    PdfTable sparse = table_of({testing::table_row({table_cell(0, 0, 6, 1, "x")})}, PdfTableKind::HorizontalRules);
    // Widens the box without touching the cell. Its fill ratio stays 1, so coverage alone decides:
    // 3 / 100 is kept, 3 / 100.01 is about 0.029997 and is dropped.
    sparse.bbox = TableBox{0, 0, 100, 1};
    EXPECT_TRUE(keep_table(0.0, sparse));
    sparse.bbox.x1 = 100.01;
    EXPECT_FALSE(keep_table(0.0, sparse));
}

}  // namespace table_retention_test
}  // namespace zarn::pdf

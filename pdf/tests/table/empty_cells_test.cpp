/*
 * Checks how a PdfTable is trimmed in place: drop_empty_rows removes rows without text and refits
 * the box and column count, while drop_empty_columns folds columns without text into their
 * neighbours and rebuilds column_boundaries. The tests build a small table, often overwrite its
 * box, column count or boundaries with values that do not match the cells, call one function and
 * compare. The mismatches make it visible whether a field was recomputed or left alone. Where
 * nothing may change, a copy taken before the call is compared with the whole table.
 */
#include "pdf/src/table/empty_cells.h"

#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace empty_cells_test {

using testing::table_cell;
using testing::table_of;
using testing::table_row;

const double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<std::vector<std::string>> texts(const PdfTable& table) {
    std::vector<std::vector<std::string>> out;
    for (const PdfTableRow& row : table.rows) {
        // A row without cells still gets its own empty list, so the outer size equals the number
        // of rows.
        out.emplace_back();
        for (const PdfTableCell& cell : row.cells)
            out.back().push_back(cell.text);
    }
    return out;
}

TEST(DropEmptyRows, DropsRowsWithoutTextAndRefitsTheBox) {
    // White space such as a blank or a line break counts as no text. One cell with text keeps its
    // whole row, including the blank cells beside it.
    PdfTable table = table_of({
        table_row({table_cell(0, 80, 50, 100, " "), table_cell(50, 80, 100, 100, "\n")}),
        table_row({table_cell(0, 60, 50, 80, "a")}),
        table_row({}),
        table_row({table_cell(0, 40, 50, 60, ""), table_cell(50, 40, 100, 60, "b"), table_cell(100, 40, 120, 60)}),
        table_row({table_cell(0, 20, 50, 40)}),
    });
    table.bbox = TableBox{130, 0, -10, 100};  // stored right to left
    table.num_columns = 7;
    drop_empty_rows(table);
    EXPECT_EQ(texts(table), (std::vector<std::vector<std::string>>{{"a"}, {"", "b", ""}}));
    // Horizontally the stored edges 130 and -10 stay and are only put in order. Vertically the box
    // shrinks to the kept rows, which span 60 to 80 and 40 to 60.
    EXPECT_EQ(table.bbox, (TableBox{-10, 40, 130, 80}));
    // The kept rows have one and three cells, and the longer one sets the count.
    EXPECT_EQ(table.num_columns, 3u);
}

TEST(DropEmptyRows, TouchesNothingElseWhenNoRowOrEveryRowGoes) {
    PdfTable full = table_of({table_row({table_cell(0, 80, 50, 100, "a")})});
    full.bbox = TableBox{130, 0, -10, 100};
    full.num_columns = 7;
    // The reversed box and the count of 7 do not fit the single cell, so any refit or reordering
    // would show up as a difference from this copy.
    PdfTable before = full;
    drop_empty_rows(full);
    EXPECT_EQ(full, before);

    PdfTable empty = table_of({table_row({table_cell(0, 80, 50, 100, " ")}), table_row({})});
    empty.bbox = TableBox{130, 0, -10, 100};
    empty.num_columns = 7;
    // With every row gone there are no cells to fit to, so box and count keep their stored values.
    drop_empty_rows(empty);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.num_columns, 7u);
    EXPECT_EQ(empty.bbox, (TableBox{130, 0, -10, 100}));
}

TEST(DropEmptyRows, IgnoresNaNEdgesWhenRefitting) {
    // The row without cells is needed: unless some row is dropped, the box is not refitted at all.
    // Each vertical edge is then a number in only one of the two cells, 70 below and 100 above.
    PdfTable table = table_of({
        table_row({table_cell(0, nan, 50, 100, "a"), table_cell(50, 70, 100, nan, "b")}),
        table_row({}),
    });
    drop_empty_rows(table);
    EXPECT_EQ(table.bbox.y0, 70);
    EXPECT_EQ(table.bbox.y1, 100);
}

// Three columns with edges 0, 100, 200, 300 and two rows; `filled` says
// which columns carry text.
PdfTable three_columns(std::vector<bool> filled) {
    std::vector<PdfTableRow> rows;
    // Row 0 is the upper one, from 50 to 100. Text alternates between the rows, columns 0 and 2
    // having theirs in row 0 and column 1 in row 1, so a column with text only below the first row
    // must be kept too.
    for (int r = 0; r < 2; ++r) {
        PdfTableRow row;
        for (int c = 0; c < 3; ++c)
            row.cells.push_back(table_cell(100.0 * c, 100.0 - 50 * r - 50, 100.0 * c + 100, 100.0 - 50 * r,
                                           filled[c] && r == c % 2 ? "t" : ""));
        rows.push_back(row);
    }
    PdfTable table = table_of(rows);
    table.column_boundaries = {0, 100, 200, 300};
    return table;
}

struct Cell {
    double x0, x1;
};

// Needs at least one row, as front() on an empty vector is undefined.
std::vector<Cell> first_row_extents(const PdfTable& table) {
    std::vector<Cell> extents;
    for (const PdfTableCell& cell : table.rows.front().cells)
        extents.push_back({cell.bbox.x0, cell.bbox.x1});
    return extents;
}

TEST(DropEmptyColumns, FoldsEmptyColumnsIntoTheirNeighbours) {
    struct Case {
        const char* name;
        std::vector<bool> filled;
        std::vector<std::pair<double, double>> extents;  // of the first row
        std::vector<double> boundaries;
    };
    // The new boundaries are the old left edges of the kept columns followed by the last entry.
    // With only the middle column filled that gives 100 and 300, while its cell itself stretches
    // from 0 to 300.
    const Case cases[] = {
        {"middle column empty: the left cell reaches over it", {true, false, true}, {{0, 200}, {200, 300}},
         {0, 200, 300}},
        {"first column empty: the first kept cell reaches the left edge", {false, true, true},
         {{0, 200}, {200, 300}}, {100, 200, 300}},
        {"last column empty", {true, true, false}, {{0, 100}, {100, 300}}, {0, 100, 300}},
        {"two columns empty", {false, true, false}, {{0, 300}}, {100, 300}},
        {"no column empty", {true, true, true}, {{0, 100}, {100, 200}, {200, 300}}, {0, 100, 200, 300}},
        {"every column empty", {false, false, false}, {{0, 100}, {100, 200}, {200, 300}}, {0, 100, 200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable table = three_columns(c.filled);
        drop_empty_columns(table);
        // Cell has no operator==, so the extents are turned into pairs that EXPECT_EQ can compare.
        std::vector<std::pair<double, double>> extents;
        for (const Cell& cell : first_row_extents(table))
            extents.emplace_back(cell.x0, cell.x1);
        EXPECT_EQ(extents, c.extents);
        EXPECT_EQ(table.num_columns, c.extents.size());
        EXPECT_EQ(table.column_boundaries, c.boundaries);
        EXPECT_EQ(table.rows[1].cells.size(), c.extents.size());
    }
}

TEST(DropEmptyColumns, WidensFromTheKeptCellsLeftEdgeAndTheDroppedCellsRight) {
    // The literal rules: a kept cell takes its own left edge and the dropped
    // cell's right edge (ordered); a first kept cell takes its own right
    // edge and the table's left edge. Cells here overlap and run backwards
    // to tell the edges apart.
    PdfTable table = table_of({
        table_row({table_cell(10, 720, 90, 700, "a"), table_cell(50, 0, 80, 5, ""), table_cell(300, 0, 200, 10, "c")}),
        table_row({table_cell(0, 0, 1, 1, ""), table_cell(0, 0, 1, 1, ""), table_cell(0, 0, 1, 1, "")}),
    });
    // Column 0 is kept here, so the table's left edge must play no part. The value 5 differs from
    // the cell's 10 and would show if it were used.
    table.bbox.x0 = 5;
    drop_empty_columns(table);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    // The right edge becomes the dropped cell's 80 although the kept cell reached 90, so it is
    // replaced, not maximised. The vertical edges 720 and 700 come out in order.
    EXPECT_EQ(table.rows[0].cells[0].bbox, (TableBox{10, 700, 80, 720}));
    EXPECT_EQ(table.rows[0].cells[1].bbox, (TableBox{300, 0, 200, 10}));  // a copy, not reordered

    PdfTable first_empty = table_of({
        table_row({table_cell(0, 0, 100, 10, ""), table_cell(150, 20, 120, 10, "b")}),
    });
    first_empty.bbox.x0 = 130;
    drop_empty_columns(first_empty);
    ASSERT_EQ(first_empty.rows[0].cells.size(), 1u);
    // The kept cell's right edge 120 and the table's left edge 130 are combined and then ordered,
    // giving 120 to 130.
    EXPECT_EQ(first_empty.rows[0].cells[0].bbox, (TableBox{120, 10, 130, 20}));
}

TEST(DropEmptyColumns, DecidesColumnsByTheFirstRowOnly) {
    // Column 1 is empty; the second row's extra cell at index 2 and a
    // shorter third row are kept as they are.
    PdfTable table = table_of({
        table_row({table_cell(0, 20, 10, 30, "a"), table_cell(10, 20, 20, 30)}),
        table_row({table_cell(0, 10, 10, 20, "b"), table_cell(10, 10, 20, 20, " "), table_cell(20, 10, 30, 20)}),
        table_row({table_cell(0, 0, 10, 10)}),
    });
    table.column_boundaries = {0, 10, 20};
    drop_empty_columns(table);
    // The empty text after "b" belongs to the extra cell at index 2. The blank cell at index 1 was
    // folded away, widening "b" to 20.
    EXPECT_EQ(texts(table), (std::vector<std::vector<std::string>>{{"a"}, {"b", ""}, {""}}));
    EXPECT_EQ(table.rows[1].cells[0].bbox, (TableBox{0, 10, 20, 20}));
    // The count follows the kept columns of the first row, even though the second row still has
    // two cells.
    EXPECT_EQ(table.num_columns, 1u);
    EXPECT_EQ(table.column_boundaries, (std::vector<double>{0, 20}));

    // One cell in the first row: nothing to fold.
    PdfTable narrow = table_of({table_row({table_cell(0, 0, 10, 10, "a")}), table_row({table_cell(0, 0, 10, 10),
                                                                                      table_cell(10, 0, 20, 10)})});
    PdfTable before = narrow;
    drop_empty_columns(narrow);
    EXPECT_EQ(narrow, before);
}

TEST(DropEmptyColumns, RebuildsTheColumnEdges) {
    struct Case {
        const char* name;
        std::vector<double> boundaries;
        std::vector<double> rebuilt;
    };
    // Columns 0 and 2 of three have text.
    const Case cases[] = {
        {"full list", {0, 100, 200, 300}, {0, 200, 300}},
        {"left edges only: the last one is kept", {0, 100, 200}, {0, 200}},
        // 200 + 2^-20 and 200 + 2^-19: just under and over 1e-6 away, exactly.
        {"last entry within 1e-6 of the last kept", {0, 100, 200, 200.00000095367431640625}, {0, 200}},
        {"last entry beyond 1e-6", {0, 100, 200, 200.0000019073486328125}, {0, 200, 200.0000019073486328125}},
        {"shorter list", {0}, {0}},
        {"empty list stays empty", {}, {}},
        {"NaN last entry is appended", {0, 100, 200, nan}, {0, 200, nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable table = three_columns({true, false, true});
        // Only the list is replaced. The cells keep their extents from 0 to 300, so the expected
        // values depend on the list alone.
        table.column_boundaries = c.boundaries;
        drop_empty_columns(table);
        // Stops on a wrong length, since the loop below indexes both lists by the expected size.
        ASSERT_EQ(table.column_boundaries.size(), c.rebuilt.size());
        for (std::size_t i = 0; i < c.rebuilt.size(); ++i) {
            if (std::isnan(c.rebuilt[i]))
                EXPECT_TRUE(std::isnan(table.column_boundaries[i]));
            else
                EXPECT_EQ(table.column_boundaries[i], c.rebuilt[i]);
        }
    }
}

}  // namespace empty_cells_test
}  // namespace zarn::pdf

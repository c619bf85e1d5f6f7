/*
 * Checks how table rows, each given as a list of cell right edges, become one shared grid of
 * columns, and how merges down a column become row spans. The columns that table_column_edges
 * finds across all rows are what cell_column_spans measures a single row against. For vertical
 * merges, rows_of builds the rows, apply_vertical_merges changes them in place, and shape turns
 * them into short strings, so a failed comparison prints readable cells.
 */
#include "core/src/document/cell_merges.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::core {
namespace cell_merges_test {

TEST(CellMerges, ColumnsAreEveryRowsEdgesOnce) {
    // The edges 100, 300 and 400 each occur in two rows and the last row is out of order, yet the
    // result is ascending with no repeats.
    const std::vector<std::vector<std::int32_t>> rows = {{100, 300, 400}, {200, 300}, {400, 100}};
    EXPECT_EQ(table_column_edges(rows), (std::vector<std::int32_t>{100, 200, 300, 400}));

    // Too many distinct edges: the table keeps one column per cell.
    std::vector<std::vector<std::int32_t>> wide(2);
    // The bound is inclusive, so this makes max_table_columns + 1 distinct edges. They alternate
    // between the two rows, so it is the number of edges over all rows that passes the limit.
    for (std::int32_t k = 0; k <= std::int32_t(limits::max_table_columns); ++k)
        wide[std::size_t(k % 2)].push_back(100 * k);
    EXPECT_TRUE(table_column_edges(wide).empty());
}

TEST(CellMerges, EdgesAPointApartAreOneBoundary) {
    // Borders dragged by hand: the rows' edges differ by a few twips.
    const std::vector<std::vector<std::int32_t>> rows = {{4428, 8964}, {4430, 8960}, {2000, 4440, 8964}};
    // Close edges fold into the lowest of their group: 4428, 4430 and 4440 become 4428, and 8960
    // and 8964 become 8960.
    const std::vector<std::int32_t> columns = table_column_edges(rows);
    EXPECT_EQ(columns, (std::vector<std::int32_t>{2000, 4428, 8960}));
    // The first cell ends at 4428 and so covers the columns 2000 and 4428. The second ends at
    // 8964, a little past the last column 8960, and still counts just that one.
    EXPECT_EQ(cell_column_spans(rows[0], columns), (std::vector<std::uint64_t>{2, 1}));
    EXPECT_EQ(cell_column_spans(rows[1], columns), (std::vector<std::uint64_t>{2, 1}));
    // The edge 4440 lies 12 past its column 4428 but must still match it, or the row would no
    // longer fit the three columns.
    EXPECT_EQ(cell_column_spans(rows[2], columns), (std::vector<std::uint64_t>{1, 1, 1}));
}

TEST(CellMerges, EachCellCoversTheColumnsUpToItsEdge) {
    const std::vector<std::int32_t> columns = {100, 200, 300, 400};
    struct Case {
        const char* name;
        std::vector<std::int32_t> edges;
        std::vector<std::uint64_t> spans;
    };
    // A cell takes the columns after the previous cell's up to its own edge, and at least one.
    // With edges 300, 200, 400 the first takes three, the second has none left but counts one, and
    // the third takes 400, so the spans add up to five over four columns. An edge of 150 reaches
    // only the column 100, which leaves three for the next cell.
    const Case cases[] = {
        {"one column each", {100, 200, 300, 400}, {1, 1, 1, 1}},
        {"wide first cell", {200, 300, 400}, {2, 1, 1}},
        {"wide last cell", {100, 400}, {1, 3}},
        // An edge that goes back is damage: the cell still counts once.
        {"edge going back", {300, 200, 400}, {3, 1, 1}},
        {"edge between columns", {150, 400}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell_column_spans(c.edges, columns), c.spans);
    }
}

std::vector<PageTableRow> rows_of(const std::vector<std::vector<std::pair<std::string, std::uint64_t>>>& rows) {
    std::vector<PageTableRow> out;
    for (const auto& row : rows) {
        // The reference is used only until the next row is appended, because growth of the vector
        // may move the rows.
        PageTableRow& page_row = out.emplace_back();
        for (const auto& [text, span] : row) {
            PageTableCell cell;
            cell.text = text;
            cell.col_span = span;
            page_row.cells.push_back(cell);
        }
    }
    return out;
}

// Each row as "text/col_span/row_span" cells.
std::vector<std::vector<std::string>> shape(const std::vector<PageTableRow>& rows) {
    std::vector<std::vector<std::string>> out;
    for (const PageTableRow& row : rows) {
        auto& cells = out.emplace_back();
        for (const PageTableCell& cell : row.cells)
            cells.push_back(cell.text + "/" + std::to_string(cell.col_span) + "/" + std::to_string(cell.row_span));
    }
    return out;
}

TEST(CellMerges, MergesDownAColumnBecomeRowSpans) {
    constexpr auto N = VerticalMerge::None;
    constexpr auto S = VerticalMerge::Start;
    constexpr auto C = VerticalMerge::Continue;
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<std::string, std::uint64_t>>> rows;
        // Marks go by cell position within the row, not by grid column: in the two-by-two block a
        // row of three columns has two cells and so two marks.
        std::vector<std::vector<VerticalMerge>> marks;
        std::vector<std::vector<std::string>> expect;
    };
    // In the block, the continued cell is removed from the second row and the starting cell's row
    // span grows to 2. In the middle-column case the texts "t" and "more" are joined by a newline,
    // while the empty third text adds no further newline. A None mark closes the merge, so the
    // later Continue in the same column has nothing to join and stays a cell of its own.
    const Case cases[] = {
        {"two-by-two block",
         {{{"m", 2}, {"b1", 1}}, {{"", 2}, {"b2", 1}}, {{"x", 1}, {"y", 1}, {"z", 1}}},
         {{S, N}, {C, N}, {N, N, N}},
         {{"m/2/2", "b1/1/1"}, {"b2/1/1"}, {"x/1/1", "y/1/1", "z/1/1"}}},
        {"middle column over three rows, text of a continued cell kept",
         {{{"a", 1}, {"t", 1}, {"c", 1}}, {{"d", 1}, {"more", 1}, {"f", 1}}, {{"g", 1}, {"", 1}, {"i", 1}}},
         {{N, S, N}, {N, C, N}, {N, C, N}},
         {{"a/1/1", "t\nmore/1/3", "c/1/1"}, {"d/1/1", "f/1/1"}, {"g/1/1", "i/1/1"}}},
        {"continue with nothing above stays a cell",
         {{{"a", 1}, {"b", 1}}, {{"c", 1}, {"d", 1}}},
         {{N, N}, {C, N}},
         {{"a/1/1", "b/1/1"}, {"c/1/1", "d/1/1"}}},
        {"a row without a continue ends the merge",
         {{{"a", 1}}, {{"b", 1}}, {{"c", 1}}},
         {{S}, {N}, {C}},
         {{"a/1/1"}, {"b/1/1"}, {"c/1/1"}}},
        {"missing marks are none",
         {{{"a", 1}, {"b", 1}}, {{"c", 1}, {"d", 1}}},
         {{S}},
         {{"a/1/1", "b/1/1"}, {"c/1/1", "d/1/1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PageTableRow> rows = rows_of(c.rows);
        // The call edits the rows and removes cells from them, so each case builds its own rows
        // first.
        apply_vertical_merges(rows, c.marks);
        EXPECT_EQ(shape(rows), c.expect);
    }
}

}  // namespace cell_merges_test
}  // namespace zarn::core

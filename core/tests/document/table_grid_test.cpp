/*
 * Tests of how TableGrid assigns cells to column positions when cells span columns and rows.
 * table_of builds a table from named cells, layout sends its rows through one grid from top to
 * bottom and writes each as a line, and the tests compare those lines. An empty field in a line
 * stands for a position that is covered by a span or has no cell.
 */
#include "core/src/document/table_grid.h"

#include "core/src/document/builders.h"
#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::core {
namespace table_grid_test {

// The largest 64-bit value, used as a span and as a width: adding 1 to it wraps to 0, so an end
// computed as start plus span would come out too small.
constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();

// A cell whose text is its name, spanning the given columns and rows.
TableCell cell(std::string text, std::uint64_t col_span = 1, std::uint64_t row_span = 1) {
    // The ids are all 0 because the tests look at texts alone.
    core::Block paragraph{core::ParagraphBlock{0, {core::Inline{core::TextInline{0, std::move(text), {}}}}}};
    return TableCell{0, {std::move(paragraph)}, col_span, row_span, std::nullopt};
}

// Fits just the cells made by cell(): front() needs content to be there, and std::get throws on
// another kind of block or inline.
std::string text_of(const TableCell& cell) {
    const auto& paragraph = std::get<core::ParagraphBlock>(cell.content.front().value);
    return std::get<core::TextInline>(paragraph.content.front().value).text;
}

// Each row's positions joined by "|", an empty position as nothing.
std::vector<std::string> layout(const Table& table) {
    // One grid serves the whole table, in row order, because a row span opened in one row takes
    // positions in the rows below it.
    TableGrid grid(table);
    std::vector<std::string> lines;
    for (const TableRow& row : table.rows) {
        std::string line;
        bool first = true;
        // The callback gets null for a position where no cell starts.
        grid.row(row, [&](const TableCell* position) {
            // A flag is needed because an empty line does not mean the first position: with a null
            // first position, testing line.empty() would turn "|b" into "b".
            if (!first)
                line += '|';
            first = false;
            if (position)
                line += text_of(*position);
        });
        lines.push_back(std::move(line));
    }
    return lines;
}

Table table_of(std::vector<std::vector<TableCell>> rows, std::optional<std::uint64_t> columns = {}) {
    std::vector<TableRow> table_rows;
    for (auto& cells : rows)
        table_rows.push_back(TableRow{0, std::move(cells), false});
    Table table = core::new_table(std::move(table_rows));
    // Replaces the width that new_table set, so a case can make the table wider or narrower than
    // its cells.
    if (columns)
        table.num_columns = *columns;
    return table;
}

// In the 2x2 case, B takes columns 1 and 2 of two rows, so c2 and then c3 both land in column 3.
// In the side by side case, p covers two rows and r three, so s sits between them and the third
// row has its first column free again for u.
TEST(TableGrid, EveryRowHasItsColumnsAndValuesStayUnderTheirHeaders) {
    struct Case {
        const char* name;
        Table table;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain rows", table_of({{cell("a"), cell("b")}, {cell("c"), cell("d")}}), {"a|b", "c|d"}},
        {"a short row is padded", table_of({{cell("a"), cell("b"), cell("c")}, {cell("d")}}), {"a|b|c", "d||"}},
        {"a row without cells is all empty fields", table_of({{cell("a"), cell("b")}, {}}), {"a|b", "|"}},
        {"a column span is followed by empty fields", table_of({{cell("a"), cell("b"), cell("c")}, {cell("w", 2), cell("x")}}),
         {"a|b|c", "w||x"}},
        {"a row span empties the position below", table_of({{cell("a"), cell("t", 1, 2), cell("c")}, {cell("d"), cell("e")}}),
         {"a|t|c", "d||e"}},
        {"a 2x2 block then a value in its column",
         table_of({{cell("H1"), cell("H2"), cell("H3")}, {cell("B", 2, 2), cell("c2")}, {cell("c3")}}),
         {"H1|H2|H3", "B||c2", "||c3"}},
        {"a row span over rows without cells ends where it ends",
         table_of({{cell("t", 1, 3), cell("x"), cell("y")}, {}, {}, {cell("a"), cell("b"), cell("c")}}),
         {"t|x|y", "||", "||", "a|b|c"}},
        {"row spans side by side",
         table_of({{cell("p", 1, 2), cell("q"), cell("r", 1, 3)}, {cell("s")}, {cell("u"), cell("v")}}),
         {"p|q|r", "|s|", "u|v|"}},
        {"a span of 0 counts as 1", table_of({{cell("a", 0, 0), cell("b")}, {cell("c"), cell("d")}}), {"a|b", "c|d"}},
        {"a column span past the width is cut to the columns left", table_of({{cell("a"), cell("b", huge)}}, 3),
         {"a|b|"}},
        {"a huge row span covers every row below",
         table_of({{cell("t", 1, huge), cell("a")}, {cell("b")}, {cell("c")}}), {"t|a", "|b", "|c"}},
        {"cells past the width are still written", table_of({{cell("a"), cell("b"), cell("c")}}, 2), {"a|b|c"}},
        {"a table of no columns writes its cells", table_of({{cell("a"), cell("b")}}, 0), {"a|b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout(c.table), c.lines);
    }
}

// A hostile width costs no more than the widest table a writer lays out.
TEST(TableGrid, WidthIsCutToTheColumnLimit) {
    const Table table = table_of({{cell("a")}}, huge);
    EXPECT_EQ(TableGrid(table).columns(), limits::max_table_columns);
    const std::vector<std::string> lines = layout(table);
    // Asserted before lines[0] is read.
    ASSERT_EQ(lines.size(), 1u);
    // A row of n positions has n - 1 separators, and just the first position holds text.
    EXPECT_EQ(lines[0], "a" + std::string(limits::max_table_columns - 1, '|'));
}

}  // namespace table_grid_test
}  // namespace zarn::core

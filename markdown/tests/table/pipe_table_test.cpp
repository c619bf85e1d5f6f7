/*
 * Tests the pieces of pipe table parsing separately: recognizing the delimiter row, counting its
 * columns, splitting a row into cells and reporting rows whose cell count does not match. Both the
 * column count and the cells of a row are capped at 1024.
 */
#include "markdown/src/table/pipe_table.h"

#include "markdown/tests/render.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::markdown {
namespace pipe_table_test {

TEST(PipeTable, DelimiterRows) {
    struct Case {
        std::string_view line;
        bool is_delimiter;
        std::size_t columns;
    };
    // The count is reported whatever the verdict: "| - | a |" has two columns but is no delimiter
    // row. A bare "---" needs a pipe to qualify, while an empty cell between two valid ones is
    // accepted and counted, so "|---||---|" has three.
    const Case cases[] = {
        {"|---|:-:|", true, 2},
        {"| --- | --- |", true, 2},
        {"  |-|  ", true, 1},
        {"| - |", true, 1},
        {"---|---", true, 2},
        {"|---||---|", true, 3},
        {":--|--:", true, 2},
        {"| :: |", false, 1},
        {"|||", false, 1},
        {"---", false, 1},
        {"| -x- |", false, 1},
        {"| - | a |", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(is_delimiter_row(c.line), c.is_delimiter);
        EXPECT_EQ(delimiter_column_count(c.line), c.columns);
    }
}

TEST(PipeTable, ColumnCountIsCapped) {
    std::string line = "|";
    for (int i = 0; i < 1500; ++i)
        line += "-|";
    EXPECT_EQ(delimiter_column_count(line), 1024u);
}

TEST(PipeTable, RowCells) {
    struct Case {
        std::string_view line;
        std::string_view cells;
    };
    // An escaped pipe does not split the cell, but it starts a new text node, hence two T parts in
    // one cell.
    const Case cases[] = {
        {"| a | b |", R"x(T"a" | T"b")x"},
        {"a | b", R"x(T"a" | T"b")x"},
        {"|", ""},
        {"||", ""},
        {"| a |  |", R"x(T"a" | )x"},
        {"| a \\| b |", R"x(T"a " T"| b")x"},
        {"| `x` | **y** |", R"x(C"x" | T"y"b)x"},
    };
    LinkReferences references;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<MarkdownCell> cells = parse_table_row(c.line, references);
        std::string rendered;
        for (std::size_t i = 0; i < cells.size(); ++i)
            rendered += (i > 0 ? " | " : "") + testing::render_inlines(cells[i]);
        // No cells and one empty cell both render as an empty string, so the cell count of such
        // rows has to be checked separately.
        EXPECT_EQ(rendered, c.cells);
    }
    // "|" and "||" still hold one (empty) cell.
    EXPECT_EQ(parse_table_row("|", references).size(), 1u);
    EXPECT_EQ(parse_table_row("||", references).size(), 1u);
}

TEST(PipeTable, LongRowsKeepTheFirstCells) {
    std::string line;
    // Numbering the cells shows which end is dropped: with c0 to c1499 on the line, the last one
    // kept must be c1023.
    for (int i = 0; i < 1500; ++i)
        line += "| c" + std::to_string(i) + " ";
    line += "|";
    LinkReferences references;
    std::vector<MarkdownCell> cells = parse_table_row(line, references);
    ASSERT_EQ(cells.size(), 1024u);
    EXPECT_EQ(testing::render_inlines(cells.back()), R"x(T"c1023")x");
}

TEST(PipeTable, MismatchWarnings) {
    WarningList warnings;
    std::vector<std::vector<MarkdownCell>> rows(3);
    rows[0].resize(2);
    rows[1].resize(1);
    rows[2].resize(5);
    // The header has 3 cells against 2 columns. The first row fits and gives no warning; the
    // others are reported by position counted from 1, so rows[1] is "table row 2".
    check_table_cells(warnings, 3, rows, 2);
    EXPECT_EQ(warnings.warnings(),
              (std::vector<MarkdownWarning>{
                  {"TableCellMismatch", "table header has 3 cells but separator defines 2 columns"},
                  {"TableCellMismatch", "table row 2 has 1 cells but expected 2"},
                  {"TableCellMismatch", "table row 3 has 5 cells but expected 2"},
              }));
}

}  // namespace pipe_table_test
}  // namespace zarn::markdown

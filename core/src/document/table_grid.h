// A table laid out on its grid of columns, row by row, for the writers that
// give every column a field of its own (text, TSV, Markdown pipe tables,
// the plain text of chunks).
// A cell stands at its first column and the other columns of its column
// span are empty; the positions a row span from a row above reaches are
// empty; a row is padded with empty positions up to the table's width. So
// every row has the same number of fields and a value stays under its
// column's header.
//
// The grid keeps one slot per column (the rows a span from above still
// covers) and nothing per row. A width past limits::max_table_columns is cut
// to it, and a span is cut to the columns left in its row, so a hostile span
// or column count cannot make a row of millions of fields. Cells that fall
// past the last column (a row holding more than the width says) are still
// visited, after the row's columns, so no text is lost.
#pragma once

#include "core/src/document/content.h"
#include "core/src/document/sheet_table.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::core {

class TableGrid {
public:
    explicit TableGrid(const Table& table);

    std::uint64_t columns() const { return m_columns; }

    // The columns the cell at `column` takes: its column span, at least 1,
    // cut to the columns left in the row.
    std::uint64_t span_at(const TableCell& cell, std::uint64_t column) const { return span_of(cell.col_span, column); }
    std::uint64_t span_of(std::uint64_t col_span, std::uint64_t column) const;

    // Calls `visit(const TableCell*)` for each position of `row`, left
    // to right: the cell at its first column, nullptr at an empty position.
    // Rows must be given in order, each once.
    template <class Visit>
    void row(const TableRow& row, Visit&& visit);

    // The same for a row of cells of another form (the compact cells of a
    // sheet), each with `col_span` and `row_span` fields.
    template <class Cell, class Visit>
    void row_of(std::span<const Cell> cells, Visit&& visit);

private:
    std::uint64_t m_columns = 0;
    // Per column: the rows below the current one that a row span covers.
    std::vector<std::uint64_t> m_covered;
};

template <class Visit>
void TableGrid::row(const TableRow& row, Visit&& visit) {
    row_of(std::span<const TableCell>(row.cells), visit);
}

template <class Cell, class Visit>
void TableGrid::row_of(std::span<const Cell> cells, Visit&& visit) {
    std::uint64_t column = 0;
    // A position a span from above still covers is empty; passing it uses
    // up one of the rows it covers.
    auto pass_covered = [&] {
        while (column < m_columns && m_covered[column] > 0) {
            --m_covered[column];
            visit(static_cast<const Cell*>(nullptr));
            ++column;
        }
    };
    for (const Cell& cell : cells) {
        pass_covered();
        if (column >= m_columns) {
            visit(&cell);
            continue;
        }
        const std::uint64_t span = span_of(cell.col_span, column);
        const std::uint64_t below = cell.row_span > 1 ? cell.row_span - 1 : 0;
        std::fill(m_covered.begin() + static_cast<std::ptrdiff_t>(column),
                  m_covered.begin() + static_cast<std::ptrdiff_t>(column + span), below);
        visit(&cell);
        for (std::uint64_t k = 1; k < span; ++k)
            visit(static_cast<const Cell*>(nullptr));
        column += span;
    }
    for (; column < m_columns; ++column) {
        if (m_covered[column] > 0)
            --m_covered[column];
        visit(static_cast<const Cell*>(nullptr));
    }
}

}  // namespace zarn::core

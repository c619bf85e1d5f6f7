#include "docx/src/table.h"

#include "docx/src/limits.h"

#include <algorithm>

namespace zarn::docx {

namespace {

// A merge going down one grid column: the cell that started it and how many
// rows it covers so far.
struct OpenMerge {
    DocxTableCell* start = nullptr;
    std::uint64_t rows = 0;
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace

// Rather than walking every column down every row, each row is walked once:
// the cells that start at a column continue, close or open that column's
// merge, and the merges a row does not touch (no cell of the row starts at
// their column) close. An open merge is looked at once per row it stays open
// in, and each such row has a cell that continued it, so the work is linear
// in the cells.
void docx_row_spans(std::vector<DocxTableRow>& rows) {
    std::uint64_t columns = 0;
    for (const auto& row : rows) {
        std::uint64_t width = 0;
        for (const auto& cell : row.cells)
            width = saturating_add(width, cell.grid_span);
        columns = std::max(columns, std::min(width, limits::max_grid_span));
    }
    if (columns == 0)
        return;
    std::vector<OpenMerge> open(columns);
    std::vector<std::size_t> touched_in(columns, SIZE_MAX);  // the last row whose cell started at the column
    std::vector<std::size_t> open_columns;                   // columns whose merge is open, unordered
    std::vector<std::size_t> still_open;
    auto close = [&](std::size_t column) {
        if (open[column].start)
            open[column].start->row_span = open[column].rows;
        open[column] = {};
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint64_t start = 0;
        for (auto& cell : rows[r].cells) {
            if (start >= columns)
                break;
            const std::size_t column = std::size_t(start);
            touched_in[column] = r;
            switch (cell.v_merge) {
            case DocxVMerge::NoMerge:
                close(column);
                break;
            case DocxVMerge::Restart:
                if (!open[column].start)
                    open_columns.push_back(column);
                close(column);
                open[column] = {&cell, 1};
                break;
            case DocxVMerge::Continue:
                // A continue with no merge above to continue stands as a cell
                // of its own: dropped, it would pull the cells after it one
                // column to the left.
                if (open[column].start)
                    ++open[column].rows;
                else
                    cell.v_merge = DocxVMerge::NoMerge;
                break;
            }
            start = saturating_add(start, cell.grid_span);
        }
        // Merges at columns where this row starts no cell end above it; the
        // list keeps the merges still open.
        still_open.clear();
        for (std::size_t column : open_columns) {
            if (!open[column].start)
                continue;
            if (touched_in[column] != r)
                close(column);
            else
                still_open.push_back(column);
        }
        open_columns.swap(still_open);
    }
    for (std::size_t column : open_columns)
        close(column);
}

}  // namespace zarn::docx

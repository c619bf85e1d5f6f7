/*
 * Removes the rows and columns of a filled table that hold only blank text, then brings its boxes,
 * column count and column edges into line. Rows are dropped whole; columns are judged by cell
 * index over all rows, and the width of a dropped cell passes to a kept cell of the same row. Both
 * passes edit the table in place and leave it untouched when there is nothing to drop.
 */
#include "pdf/src/table/empty_cells.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

bool has_text(const PdfTableCell& cell) { return !is_blank_text(cell.text); }

bool row_has_text(const PdfTableRow& row) { return std::any_of(row.cells.begin(), row.cells.end(), has_text); }

void order_y(TableBox& box) {
    double low = fold_min(box.y0, box.y1);
    double high = fold_max(box.y0, box.y1);
    box.y0 = low;
    box.y1 = high;
}

}  // namespace

void drop_empty_rows(PdfTable& table) {
    std::size_t before = table.rows.size();
    std::erase_if(table.rows, [](const PdfTableRow& row) { return !row_has_text(row); });
    // When every row went, the table keeps its former box and column count, as no cell is left to
    // measure.
    if (table.rows.size() == before || table.rows.empty())
        return;
    // NaN stands for "no value yet", so the first cell's edges replace it. Only the vertical
    // extent is measured anew; the horizontal one stays.
    double low = std::nan("");
    double high = std::nan("");
    std::size_t widest = 0;
    for (const PdfTableRow& row : table.rows) {
        for (const PdfTableCell& cell : row.cells) {
            low = fold_min(low, cell.bbox.y0);
            high = fold_max(high, cell.bbox.y1);
        }
        widest = std::max(widest, row.cells.size());
    }
    double x0 = table.bbox.x0;
    double x1 = table.bbox.x1;
    table.bbox = TableBox{fold_min(x0, x1), fold_min(low, high), fold_max(x0, x1), fold_max(low, high)};
    table.num_columns = widest;
}

void drop_empty_columns(PdfTable& table) {
    if (table.rows.empty() || table.rows.front().cells.size() < 2)
        return;
    // The first row sets how many columns are judged; cells beyond that index in a longer row are
    // kept.
    const std::size_t columns = table.rows.front().cells.size();
    std::vector<char> filled(columns, 0);
    for (const PdfTableRow& row : table.rows)
        for (std::size_t j = 0; j < std::min(columns, row.cells.size()); ++j)
            if (has_text(row.cells[j]))
                filled[j] = 1;
    auto empty_count = std::size_t(std::count(filled.begin(), filled.end(), 0));
    // With every column empty, dropping them would leave rows without cells.
    if (empty_count == 0 || empty_count == columns)
        return;

    for (PdfTableRow& row : table.rows) {
        std::vector<PdfTableCell> kept;
        kept.reserve(row.cells.size());
        for (std::size_t j = 0; j < row.cells.size(); ++j) {
            PdfTableCell& cell = row.cells[j];
            bool empty_column = j < columns && !filled[j];
            if (j == 0) {
                if (!empty_column)
                    kept.push_back(std::move(cell));
                continue;
            }
            if (empty_column) {
                // The dropped cell's space goes to its left neighbour.
                if (!kept.empty()) {
                    TableBox& box = kept.back().bbox;
                    double left = box.x0;
                    // Empty neighbours in a run extend the same cell in turn: after a cell 0 to
                    // 10, empty cells ending at 20 and 30 stretch it to 20, then 30.
                    box.x0 = fold_min(left, cell.bbox.x1);
                    box.x1 = fold_max(left, cell.bbox.x1);
                    order_y(box);
                }
                continue;
            }
            bool first_kept = kept.empty();
            kept.push_back(std::move(cell));
            if (first_kept) {
                // Nothing kept to its left: it reaches back to the table's
                // left edge.
                TableBox& box = kept.back().bbox;
                double right = box.x1;
                box.x0 = fold_min(right, table.bbox.x0);
                box.x1 = fold_max(right, table.bbox.x0);
                order_y(box);
            }
        }
        row.cells = std::move(kept);
    }
    table.num_columns = table.rows.front().cells.size();

    // Kept columns keep their left edges and the table its last edge: 0, 10, 20, 30 with the
    // middle column empty gives 0, 20, 30.
    std::vector<double> boundaries;
    for (std::size_t j = 0; j < columns && j < table.column_boundaries.size(); ++j)
        if (filled[j])
            boundaries.push_back(table.column_boundaries[j]);
    if (!table.column_boundaries.empty()) {
        double last = table.column_boundaries.back();
        // The last edge may already be in as a kept column's start; it is not repeated.
        if (boundaries.empty() || !(std::fabs(boundaries.back() - last) <= 1e-6))
            boundaries.push_back(last);
    }
    table.column_boundaries = std::move(boundaries);
}

}  // namespace zarn::pdf

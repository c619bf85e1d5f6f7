#include "pdf/src/table/ruled_cells.h"

#include <algorithm>
#include <cstdint>

namespace zarn::pdf {

namespace {

// R x C bytes in one block, indexed by (row, column).
class FlagGrid {
public:
    FlagGrid(std::size_t rows, std::size_t columns) : m_columns(columns), m_flags(rows * columns, 0) {}
    bool at(std::size_t row, std::size_t column) const { return m_flags[row * m_columns + column] != 0; }
    void set(std::size_t row, std::size_t column) { m_flags[row * m_columns + column] = 1; }

private:
    std::size_t m_columns;
    std::vector<std::uint8_t> m_flags;
};

TableBox ordered_box(double x0, double y0, double x1, double y1) {
    return TableBox{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

std::vector<PdfTableRow> build_ruled_cells(const RuledGrid& grid, const SegmentIndex& horizontal,
                                           const SegmentIndex& vertical) {
    if (grid.xs.size() < 2 || grid.ys.size() < 2)
        return {};
    const std::size_t rows = grid.ys.size() - 1;
    const std::size_t columns = grid.xs.size() - 1;
    if (rows > max_ruled_grid_rows || columns > max_ruled_grid_columns)
        return {};
    const auto& xs = grid.xs;
    const auto& ys = grid.ys;

    // A grid cell is real when any of its sides is drawn; indexed by grid
    // row (from the bottom).
    FlagGrid ruled(rows, columns);
    bool any_ruled = false;
    for (std::size_t g = 0; g < rows; ++g) {
        for (std::size_t c = 0; c < columns; ++c) {
            double x_left = xs[c], x_right = xs[c + 1], y_bottom = ys[g], y_top = ys[g + 1];
            if (segment_overlaps(horizontal, y_bottom, x_left, x_right) ||
                segment_overlaps(horizontal, y_top, x_left, x_right) ||
                segment_overlaps(vertical, x_left, y_bottom, y_top) ||
                segment_overlaps(vertical, x_right, y_bottom, y_top)) {
                ruled.set(g, c);
                any_ruled = true;
            }
        }
    }
    if (!any_ruled)
        return {};

    // Grid cells already claimed by a cell record; indexed by output row
    // (from the top).
    FlagGrid covered(rows, columns);
    std::vector<PdfTableRow> out;
    out.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t g = rows - 1 - r;
        const double y_bottom = ys[g], y_top = ys[g + 1];
        PdfTableRow row;
        for (std::size_t c = 0; c < columns; ++c) {
            if (covered.at(r, c) || !ruled.at(g, c))
                continue;
            // Right across every column boundary that is not drawn in this
            // row.
            std::size_t col_span = 1;
            while (c + col_span < columns && !covered.at(r, c + col_span) && ruled.at(g, c + col_span) &&
                   !segment_crosses_midpoint(vertical, xs[c + col_span], y_bottom, y_top))
                ++col_span;
            // Down while the boundary under the span is drawn over none of
            // its columns. Vertical rules inside the lower row are not
            // looked at: the span's width is fixed by its top row.
            std::size_t row_span = 1;
            while (r + row_span < rows) {
                const std::size_t g2 = g - row_span;
                const double boundary = ys[g2 + 1];
                bool joins = true;
                for (std::size_t k = c; k < c + col_span && joins; ++k)
                    joins = !covered.at(r + row_span, k) && ruled.at(g2, k) &&
                            !segment_crosses_midpoint(horizontal, boundary, xs[k], xs[k + 1]);
                if (!joins)
                    break;
                ++row_span;
            }
            for (std::size_t i = 0; i < row_span; ++i)
                for (std::size_t j = 0; j < col_span; ++j)
                    covered.set(r + i, c + j);
            PdfTableCell cell;
            cell.bbox = ordered_box(xs[c], ys[g - row_span + 1], xs[c + col_span], ys[g + 1]);
            cell.col_span = col_span;
            cell.row_span = row_span;
            row.cells.push_back(std::move(cell));
        }
        if (!row.cells.empty())
            out.push_back(std::move(row));
    }
    return out;
}

}  // namespace zarn::pdf

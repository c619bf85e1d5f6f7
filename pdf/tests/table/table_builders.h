// Synthetic inputs for the table tests: painted shapes as the interpreter
// emits them (stroked lines, rectangles stroked or filled) and tables built
// row by row. Spans come from span_builder.h.
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/table/table_records.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf::testing {

// A stroked line from (x1, y1) to (x2, y2).
inline PathItem line_item(double x1, double y1, double x2, double y2, double width = 1.0) {
    PathItem item;
    item.shape.kind.value = core::LineShape{x1, y1, x2, y2};
    item.shape.stroked = true;
    item.shape.line_width = width;
    return item;
}

// A rectangle with lower-left corner (x, y).
inline PathItem rect_item(double x, double y, double width, double height, bool stroked, bool filled,
                          double line_width = 1.0) {
    PathItem item;
    item.shape.kind.value = core::RectShape{x, y, width, height};
    item.shape.stroked = stroked;
    item.shape.filled = filled;
    item.shape.line_width = line_width;
    return item;
}

// The stroked lines of a full grid: a horizontal rule at every y of `ys`
// across [xs.front(), xs.back()] and a vertical one at every x of `xs`.
inline std::vector<PathItem> grid_items(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<PathItem> items;
    for (double y : ys) items.push_back(line_item(xs.front(), y, xs.back(), y));
    for (double x : xs) items.push_back(line_item(x, ys.front(), x, ys.back()));
    return items;
}

inline PdfTableCell table_cell(double x0, double y0, double x1, double y1, std::string text = {}) {
    PdfTableCell cell;
    cell.text = std::move(text);
    cell.bbox = TableBox{x0, y0, x1, y1};
    return cell;
}

inline PdfTableRow table_row(std::initializer_list<PdfTableCell> cells, bool is_header = false) {
    return PdfTableRow{std::vector<PdfTableCell>(cells), is_header};
}

// A table of `kind` whose box is the cells' extent and whose column count is
// the first row's cell count.
inline PdfTable table_of(std::vector<PdfTableRow> rows, PdfTableKind kind = PdfTableKind::Ruled) {
    PdfTable table;
    table.kind = kind;
    bool first = true;
    for (const PdfTableRow& row : rows) {
        for (const PdfTableCell& cell : row.cells) {
            if (first) {
                table.bbox = cell.bbox;
                first = false;
            }
            table.bbox.x0 = std::min(table.bbox.x0, cell.bbox.x0);
            table.bbox.y0 = std::min(table.bbox.y0, cell.bbox.y0);
            table.bbox.x1 = std::max(table.bbox.x1, cell.bbox.x1);
            table.bbox.y1 = std::max(table.bbox.y1, cell.bbox.y1);
        }
    }
    table.num_columns = rows.empty() ? 0 : rows.front().cells.size();
    table.rows = std::move(rows);
    return table;
}

}  // namespace zarn::pdf::testing

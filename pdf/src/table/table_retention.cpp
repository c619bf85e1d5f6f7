#include "pdf/src/table/table_retention.h"

#include "pdf/src/table/blank_text.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zarn::pdf {

namespace {

bool has_text(const PdfTableCell& cell) { return !is_blank_text(cell.text); }

double area_of(const TableBox& box) { return (box.x1 - box.x0) * (box.y1 - box.y0); }

// A NaN value is never below the threshold.
bool below(double value, double threshold) { return value < threshold; }

}  // namespace

TableQualityStats table_quality_stats(const PdfTable& table) {
    TableQualityStats stats;
    std::uint64_t cells = 0;
    std::uint64_t multi_cell_rows = 0;
    // -0.0 is the neutral value of addition (0.0 would turn a sum of -0.0
    // into +0.0).
    double text_area = -0.0;
    for (const PdfTableRow& row : table.rows) {
        std::uint64_t filled = 0;
        for (const PdfTableCell& cell : row.cells) {
            ++cells;
            if (has_text(cell))
                ++filled;
            text_area = accumulate_cell_text_area(text_area, cell);
        }
        stats.non_empty_cells += filled;
        if (filled >= 2)
            ++multi_cell_rows;
        if (!row.is_header)
            ++stats.non_header_rows;
    }
    if (cells > 0)
        stats.fill_ratio = double(stats.non_empty_cells) / double(cells);
    if (!table.rows.empty())
        stats.multi_cell_row_ratio = double(multi_cell_rows) / double(table.rows.size());
    double table_area = area_of(table.bbox);
    if (table_area > 0) {
        double coverage = text_area / table_area;
        stats.text_coverage = coverage != coverage ? 1.0 : std::min(coverage, 1.0);
    }
    return stats;
}

double accumulate_cell_text_area(double sum, const PdfTableCell& cell) {
    if (!has_text(cell))
        return sum;
    std::string_view text = cell.text;
    auto lines = std::size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    if (text.back() == '\n')
        --lines;
    lines = std::max<std::size_t>(lines, 1);
    double width = cell.bbox.x1 - cell.bbox.x0;
    double height = cell.bbox.y1 - cell.bbox.y0;
    // Each line is taken as h / lines high over the full width, half of it
    // inked: half the cell's area, however many lines it has.
    double count = double(lines);
    return sum + height / count * width * count * 0.5;
}

bool keep_table(double min_table_area, const PdfTable& table) {
    if (below(area_of(table.bbox), min_table_area))
        return false;
    if (table.rows.empty())
        return false;
    bool any_text = std::any_of(table.rows.begin(), table.rows.end(), [](const PdfTableRow& row) {
        return std::any_of(row.cells.begin(), row.cells.end(), has_text);
    });
    if (!any_text)
        return false;

    TableQualityStats stats = table_quality_stats(table);
    if (table.kind != PdfTableKind::Ruled) {
        if (below(stats.fill_ratio, 0.2))
            return false;
        if (table.kind == PdfTableKind::TextAlignment &&
            (below(stats.multi_cell_row_ratio, 0.3) || stats.non_header_rows < 3))
            return false;
    } else {
        // A ruled grid of one column needs three rows, a small grid needs
        // four filled cells: a lone framed box is not a table.
        std::size_t columns = table.rows.front().cells.size();
        std::size_t rows = table.rows.size();
        if (columns < 2 && rows < 3)
            return false;
        if (columns < 4 && rows < 4 && stats.non_empty_cells < 4)
            return false;
        if (below(stats.fill_ratio, 0.2))
            return false;
    }
    return !below(stats.text_coverage, 0.03);
}

}  // namespace zarn::pdf

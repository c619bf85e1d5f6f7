#include "pdf/src/table/header_row.h"

#include "pdf/src/table/cell_words.h"
#include "pdf/src/table/span_buckets.h"

#include <cmath>
#include <string_view>

namespace zarn::pdf {

namespace {

bool bold_font(const PdfTextSpan& span) { return span.font_name && is_bold_font_name(*span.font_name); }

// At least one span lies over the cell and every one of them is bold. Only
// the cells of first rows are asked, a few a page: each looks at every
// span rather than the page's spans being indexed first.
bool bold_cell(const PdfTableCell& cell, std::span<const PdfTextSpan> spans) {
    const TableBox& box = cell.bbox;
    if (box.x0 != box.x0 || box.x1 != box.x1)
        return false;
    bool matched = false;
    for (const PdfTextSpan& span : spans) {
        if (span.text.empty())
            continue;
        const double centre = span.x + 0.5 * span.width;
        if (!(centre >= box.x0 && centre <= box.x1 && span.y >= box.y0 && span.y <= box.y1))
            continue;
        if (!bold_font(span))
            return false;
        matched = true;
    }
    return matched;
}

// Whether the baselines of the spans with text lie between finite bounds;
// a page with text at an infinite or no known height gets no header from
// its fonts.
bool baselines_bounded(std::span<const PdfTextSpan> spans) {
    const BaselineRange range = text_baseline_range(spans);
    return std::isfinite(range.low) && std::isfinite(range.high);
}

}  // namespace

void mark_rule_header_row(PdfTable& table, double first_band_bottom) {
    if (table.rows.size() < 2 || table.rows[0].cells.empty() || table.rows[1].cells.empty())
        return;
    // Rows share their height across their cells here: a table of
    // horizontal rules is a full grid.
    const double slack = 0.5;
    const bool first_in_band = table.rows[0].cells.front().bbox.y0 >= first_band_bottom - slack;
    const bool second_below = table.rows[1].cells.front().bbox.y1 <= first_band_bottom + slack;
    if (first_in_band && second_below)
        table.rows[0].is_header = true;
}

void mark_header_row(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans) {
    if (tables.empty() || !baselines_bounded(spans))
        return;
    for (PdfTable& table : tables) {
        if (table.rows.empty())
            continue;
        PdfTableRow& first = table.rows.front();
        bool counted = false;
        bool all_bold = true;
        for (const PdfTableCell& cell : first.cells) {
            if (cell.text.empty())
                continue;
            counted = true;
            if (!bold_cell(cell, spans)) {
                all_bold = false;
                break;
            }
        }
        if (counted && all_bold)
            first.is_header = true;
    }
}

}  // namespace zarn::pdf

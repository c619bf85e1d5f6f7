#include "pdf/src/table/header_row.h"

#include "pdf/src/table/span_buckets.h"

#include <string_view>

namespace zarn::pdf {

namespace {

bool bold_font(const PdfTextSpan& span) {
    if (!span.font_name)
        return false;
    std::string_view name = *span.font_name;
    return name.find("Bold") != std::string_view::npos || name.find("bold") != std::string_view::npos;
}

// At least one span lies over the cell and every one of them is bold.
bool bold_cell(const PdfTableCell& cell, const SpanBuckets& buckets, std::span<const PdfTextSpan> spans) {
    const TableBox& box = cell.bbox;
    bool matched = false;
    BandRange range = band_range(buckets, box.y0, box.y1);
    for (std::size_t b = range.first; b <= range.last; ++b) {
        for (std::size_t i : buckets.bands[b]) {
            const PdfTextSpan& span = spans[i];
            double cx = span.x + 0.5 * span.width;
            if (!(cx >= box.x0 && cx <= box.x1 && span.y >= box.y0 && span.y <= box.y1))
                continue;
            if (!bold_font(span))
                return false;
            matched = true;
        }
    }
    return matched;
}

}  // namespace

void mark_header_row(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans) {
    SpanBuckets buckets = bucket_spans_by_y(spans);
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
            if (!bold_cell(cell, buckets, spans)) {
                all_bold = false;
                break;
            }
        }
        if (counted && all_bold)
            first.is_header = true;
    }
}

}  // namespace zarn::pdf

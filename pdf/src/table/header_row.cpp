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
// The spans are looked up by centre within each band, so a wide first row
// over a page of text costs its cells' own spans, not every span per cell.
bool bold_cell(const PdfTableCell& cell, const SpanBuckets& buckets, const BandsByCentre& by_centre,
               std::span<const PdfTextSpan> spans) {
    const TableBox& box = cell.bbox;
    bool matched = false;
    BandRange range = band_range(buckets, box.y0, box.y1);
    for (std::size_t b = range.first; b <= range.last; ++b) {
        for (const CentredSpan& entry : spans_centred_within(by_centre, b, box.x0, box.x1)) {
            const PdfTextSpan& span = spans[entry.index];
            if (!(span.y >= box.y0 && span.y <= box.y1))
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
    if (buckets.bands.empty())
        return;
    BandsByCentre by_centre = order_bands_by_centre(buckets, spans);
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
            if (!bold_cell(cell, buckets, by_centre, spans)) {
                all_bold = false;
                break;
            }
        }
        if (counted && all_bold)
            first.is_header = true;
    }
}

}  // namespace zarn::pdf

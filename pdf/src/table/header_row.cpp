#include "pdf/src/table/header_row.h"

#include "pdf/src/table/cell_words.h"
#include "pdf/src/table/span_buckets.h"

#include <string_view>

namespace zarn::pdf {

namespace {

bool bold_font(const PdfTextSpan& span) { return span.font_name && is_bold_font_name(*span.font_name); }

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
    if (tables.empty())
        return;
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

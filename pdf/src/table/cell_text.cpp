#include "pdf/src/table/cell_text.h"

#include "pdf/src/table/span_buckets.h"
#include "pdf/src/text/bidi_lines.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zarn::pdf {

namespace {

double centre_of(const PdfTextSpan& span) { return span.x + 0.5 * span.width; }

// Bounds are inclusive; a NaN anywhere fails.
bool inside(const TableBox& box, const PdfTextSpan& span) {
    double cx = centre_of(span);
    return cx >= box.x0 && span.y <= box.y1 && cx <= box.x1 && span.y >= box.y0;
}

bool has_right_to_left_span(const std::vector<const PdfTextSpan*>& spans) {
    return std::any_of(spans.begin(), spans.end(),
                       [](const PdfTextSpan* span) { return has_right_to_left_text(span->text); });
}

// Lines holding Hebrew or Arabic put into reading order as the page's lines
// are, the cell taken for a page of its own, then joined like any line.
std::vector<std::string> join_right_to_left_lines(const std::vector<std::vector<const PdfTextSpan*>>& lines) {
    std::vector<PdfTextLine> reordered(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const PdfTextSpan* span : lines[i])
            reordered[i].spans.push_back(*span);
    reorder_right_to_left_lines(reordered);
    std::vector<std::vector<const PdfTextSpan*>> views(reordered.size());
    for (std::size_t i = 0; i < reordered.size(); ++i)
        for (const PdfTextSpan& span : reordered[i].spans)
            views[i].push_back(&span);
    return join_line_spans(views);
}

// The cell's spans top line first: sorted by baseline descending (ties left
// to right), cut into lines where a baseline leaves the line opener's by
// half the first span's font size or more, each line left to right.
std::string assemble_cell_text(std::vector<const PdfTextSpan*>& taken) {
    // Most cells hold one span: its text is the cell's, unless it is
    // displayed right-to-left text.
    const bool right_to_left = has_right_to_left_span(taken);
    if (taken.size() == 1 && !right_to_left)
        return taken.front()->text;
    std::stable_sort(taken.begin(), taken.end(), [](const PdfTextSpan* a, const PdfTextSpan* b) {
        auto ya = total_order_key(a->y);
        auto yb = total_order_key(b->y);
        if (ya != yb)
            return ya > yb;
        return total_less(a->x, b->x);
    });
    double tolerance = 0.5 * taken.front()->font_size;
    if (!(tolerance > 0))
        tolerance = 1.0;

    std::vector<std::vector<const PdfTextSpan*>> lines;
    double reference = 0;
    for (const PdfTextSpan* span : taken) {
        if (lines.empty() || !(std::fabs(reference - span->y) < tolerance)) {
            lines.emplace_back();
            reference = span->y;
        }
        lines.back().push_back(span);
    }
    for (auto& line : lines)
        stable_sort_ascending(line, [](const PdfTextSpan* span) { return span->x; });

    std::vector<std::string> texts = right_to_left ? join_right_to_left_lines(lines) : join_line_spans(lines);
    std::string text = std::move(texts.front());
    for (std::size_t i = 1; i < texts.size(); ++i) {
        text += '\n';
        text += texts[i];
    }
    return text;
}

}  // namespace

void fill_cell_text(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans) {
    SpanBuckets buckets = bucket_spans_by_y(spans);
    if (buckets.bands.empty())
        return;
    BandsByCentre by_centre = order_bands_by_centre(buckets, spans);
    std::vector<char> used;
    std::vector<std::size_t> taken_indices;
    std::vector<const PdfTextSpan*> taken;
    for (PdfTable& table : tables) {
        if (table.rows.empty())
            continue;
        // Claims are per table: overlapping tables may show the same span.
        used.assign(spans.size(), 0);
        for (PdfTableRow& row : table.rows) {
            for (PdfTableCell& cell : row.cells) {
                const TableBox& box = cell.bbox;
                if (box.x0 != box.x0 || box.x1 != box.x1)
                    continue;
                taken_indices.clear();
                BandRange range = band_range(buckets, box.y0, box.y1);
                for (std::size_t b = range.first; b <= range.last; ++b) {
                    for (const CentredSpan& entry : spans_centred_within(by_centre, b, box.x0, box.x1)) {
                        std::size_t i = entry.index;
                        if (used[i] || !inside(box, spans[i]))
                            continue;
                        used[i] = 1;
                        taken_indices.push_back(i);
                    }
                }
                if (taken_indices.empty())
                    continue;
                // In span order, so that spans at the very same position
                // keep the order they were shown in.
                std::sort(taken_indices.begin(), taken_indices.end());
                taken.clear();
                for (std::size_t i : taken_indices)
                    taken.push_back(&spans[i]);
                cell.text = assemble_cell_text(taken);
            }
        }
    }
}

std::vector<std::string> join_line_spans(const std::vector<std::vector<const PdfTextSpan*>>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& line : lines) {
        std::string text;
        const PdfTextSpan* previous = nullptr;
        for (const PdfTextSpan* span : line) {
            // A gap wider than 0.15 em of this span's font is a word break,
            // on either side: right-to-left text reads leftwards.
            const double limit = 0.15 * span->font_size;
            if (previous && (span->x - (previous->x + previous->width) > limit ||
                             previous->x - (span->x + span->width) > limit))
                text += ' ';
            text += span->text;
            previous = span;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace zarn::pdf

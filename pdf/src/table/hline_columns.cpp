#include "pdf/src/table/hline_columns.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/column_positions.h"
#include "pdf/src/table/edge_thinning.h"
#include "pdf/src/table/right_reach.h"
#include "pdf/src/table/span_band.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace zarn::pdf {

namespace {

// Text this far above the top rule or below the bottom one (a caption line
// set tight, a descender) still belongs to the table.
constexpr double band_margin = 9.0;
// A start's column holds the text whose left edge lies this near it.
constexpr double start_radius = 5.0;
// Columns from text alignment need this many rows of support, at most.
constexpr std::size_t min_support = 2;
constexpr std::size_t max_support = 4;

std::vector<double> framing_verticals(const HlineColumnClues& clues) {
    const HlineExtent& e = clues.extent;
    std::vector<double> xs;
    for (const RulingLine& line : clues.vertical) {
        if (e.left - edge_step <= line.position && line.position <= e.right + edge_step &&
            line.start <= e.top + edge_step && line.end >= e.bottom - edge_step)
            xs.push_back(line.position);
    }
    thin_positions(xs);
    return xs;
}

std::vector<double> boundaries_from_separators(const HlineColumnClues& clues) {
    const HlineExtent& e = clues.extent;
    std::vector<double> boundaries{e.left};
    for (double separator : clues.separators)
        if (e.left + edge_step < separator && separator < e.right - edge_step)
            boundaries.push_back(separator);
    if (boundaries.size() == 1)
        return {};
    boundaries.push_back(e.right);
    return boundaries;
}

std::vector<double> starts_from_text(const HlineColumnClues& clues) {
    const HlineExtent& e = clues.extent;
    const double x0 = e.left - edge_step;
    const double x1 = e.right + edge_step;
    const double y0 = e.bottom - band_margin;
    const double y1 = e.top + band_margin;
    const TableBox region{fold_min(x0, x1), fold_min(y0, y1), fold_max(x0, x1), fold_max(y0, y1)};

    std::vector<double> baselines;
    baselines.reserve(clues.region.size());
    for (const ColumnItem& item : clues.region)
        baselines.push_back(item.baseline);
    thin_positions(baselines);
    const std::size_t lines = baselines.size();

    // The finder picks the spans inside the region itself, from those within
    // a unit of its height.
    std::vector<double> starts = find_column_positions(spans_in_band(clues.spans, region.y0 - 1, region.y1 + 1),
                                                       region, column_support_for_lines(lines));
    if (starts.size() <= 2) {
        std::vector<double> from_gaps = columns_from_word_gaps(clues.region, lines);
        if (from_gaps.size() > starts.size())
            starts = std::move(from_gaps);
    }
    if (starts.size() < 2)
        starts = columns_from_left_edges(clues.region);
    return starts;
}

}  // namespace

std::vector<ColumnItem> hline_region_items(std::span<const PdfTextSpan> spans, const HlineExtent& extent) {
    std::vector<ColumnItem> items;
    const double left = extent.left - edge_step;
    const double right = extent.right + edge_step;
    const double bottom = extent.bottom - band_margin;
    const double top = extent.top + band_margin;
    for (const PdfTextSpan& span : spans_in_band(spans, bottom, top)) {
        const double span_right = span.x + span.width;
        const double centre = (span.x + span_right) / 2;
        if (!(left <= centre && centre <= right && bottom <= span.y && span.y <= top))
            continue;
        if (is_blank_text(span.text))
            continue;
        items.push_back(ColumnItem{span.x, span_right, span.y});
    }
    return items;
}

std::vector<double> hline_column_boundaries(const HlineColumnClues& clues) {
    if (clues.mode == HlineMode::Framed) {
        std::vector<double> xs = framing_verticals(clues);
        if (xs.size() >= 2)
            return xs;
    }
    std::vector<double> boundaries = boundaries_from_separators(clues);
    if (!boundaries.empty())
        return boundaries;

    const std::vector<double> starts = starts_from_text(clues);
    if (starts.size() < 2)
        return {};
    const std::vector<double> rights = right_edges_of_starts(starts, clues.region);
    // The first column reaches from the rules' left end; each later one
    // starts halfway across the gap between its text and the text before.
    boundaries.reserve(starts.size() + 1);
    boundaries.push_back(clues.extent.left);
    for (std::size_t c = 1; c < starts.size(); ++c)
        boundaries.push_back((rights[c - 1] + starts[c]) / 2);
    boundaries.push_back(clues.extent.right);
    return boundaries;
}

std::size_t column_support_for_lines(std::size_t lines) {
    // Fewer than six lines cannot spare three rows of support.
    const std::size_t half = lines / 2;
    if (half < 3)
        return min_support;
    return std::min(half, max_support);
}

std::vector<double> right_edges_of_starts(std::span<const double> starts, std::span<const ColumnItem> items) {
    const RightReach reach(items);
    std::vector<double> rights;
    rights.reserve(starts.size());
    for (double start : starts)
        rights.push_back(reach.max_right(start, start_radius, start));
    return rights;
}

}  // namespace zarn::pdf

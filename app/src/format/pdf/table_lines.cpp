/*
 * Removes from a page's lines those whose words its tables already show. The cells with text are
 * first indexed by height band, then each span is looked up in the band of its baseline, and a
 * line goes when all its non-blank spans are found. One work budget pays for both the indexing and
 * the lookups; once it is spent, the lines not yet dropped stay. The index points into the tables'
 * strings, so it lives only within one call.
 */
#include "app/src/format/pdf/table_lines.h"

#include "core/src/unicode.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace zarn::app {

namespace {

constexpr double band_height = 50.0;
// Bounds the index for very tall cells: from a height of 4,999,950 units on, the last band takes
// everything above it.
constexpr std::size_t max_bands = 100000;

struct CellRef {
    core::BoundingBox box;
    // Borrowed from the table's cell, so the tables must not change while the index is in use.
    const std::string* text;
};

// The cells with text, banded by height like the detector's spans: a cell is
// listed in every band its height reaches.
struct CellBands {
    double base = 0;
    std::vector<std::vector<std::uint32_t>> bands;
    std::vector<CellRef> cells;

    std::size_t band_of(double y) const {
        // With base 100, y 175 gives floor(1.5), band 1. Values outside the range clamp to the
        // first or last band, for cells and spans alike, so a span within a cell's height still
        // meets that cell. The bands must not be empty, or the size minus one wraps.
        auto band = pdf::saturating_cast<std::int64_t>(std::floor((y - base) / band_height));
        if (band <= 0)
            return 0;
        return std::min<std::size_t>(std::size_t(band), bands.size() - 1);
    }
};

bool finite_box(const core::BoundingBox& box) {
    return std::isfinite(box.x_min) && std::isfinite(box.y_min) && std::isfinite(box.x_max) &&
           std::isfinite(box.y_max);
}

// False when the placements would pass `budget`.
bool band_cells(std::span<const core::PageTable> tables, CellBands& out, std::uint64_t& budget) {
    double low = 0, high = 0;
    for (const core::PageTable& table : tables)
        for (const core::PageTableRow& row : table.rows)
            for (const core::PageTableCell& cell : row.cells) {
                if (!cell.bbox || !finite_box(*cell.bbox) || core::trim_white_space(cell.text).empty())
                    continue;
                // The first cell sets both ends; starting from 0 would stretch the range down to y
                // 0.
                if (out.cells.empty()) {
                    low = cell.bbox->y_min;
                    high = cell.bbox->y_max;
                }
                low = std::min(low, cell.bbox->y_min);
                high = std::max(high, cell.bbox->y_max);
                out.cells.push_back(CellRef{*cell.bbox, &cell.text});
            }
    if (out.cells.empty())
        return true;
    out.base = low;
    double count = std::floor((high - low) / band_height) + 1;
    // The cap is compared as a double, before the cast, because a count too large for size_t
    // cannot be converted. Heights from 100 to 230 give floor(2.6) + 1 = 3 bands.
    out.bands.resize(count >= double(max_bands) ? max_bands : std::size_t(count));
    for (std::uint32_t i = 0; i < out.cells.size(); ++i) {
        const core::BoundingBox& box = out.cells[i].box;
        std::size_t first = out.band_of(box.y_min);
        std::size_t last = out.band_of(box.y_max);
        // Charged before the cell is placed. On false the index is only partly filled and must not
        // be searched.
        if (last - first + 1 > budget)
            return false;
        budget -= last - first + 1;
        for (std::size_t b = first; b <= last; ++b)
            out.bands[b].push_back(i);
    }
    return true;
}

// The span's trimmed text is blank, or a cell holding its centre and
// baseline contains it.
bool span_shown_in_cell(const core::TextSpan& span, const CellBands& bands, std::uint64_t& budget, bool& out_of_work) {
    std::string_view text = core::trim_white_space(span.text);
    if (text.empty())
        return true;
    double cx = span.x + 0.5 * span.width;
    double y = span.y;
    // A span that cannot be placed counts as not shown, which keeps its line.
    if (!std::isfinite(cx) || !std::isfinite(y))
        return false;
    // One band is enough, since a cell is listed in every band it reaches.
    for (std::uint32_t i : bands.bands[bands.band_of(y)]) {
        const CellRef& cell = bands.cells[i];
        // The 1 pays for the visit and the size for the text search, even if the box then rules
        // the cell out: 40 bytes cost 41.
        std::uint64_t cost = 1 + cell.text->size();
        if (cost > budget) {
            // Tells a spent budget from a plain miss, so the caller can stop searching.
            out_of_work = true;
            return false;
        }
        budget -= cost;
        if (cx >= cell.box.x_min && cx <= cell.box.x_max && y >= cell.box.y_min && y <= cell.box.y_max &&
            cell.text->find(text) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

void drop_lines_inside_tables(std::vector<core::TextLine>& lines, std::span<const core::PageTable> tables) {
    if (tables.empty() || lines.empty())
        return;
    std::uint64_t budget = max_table_line_work;
    CellBands bands;
    if (!band_cells(tables, bands, budget) || bands.cells.empty())
        return;
    bool out_of_work = false;
    auto shown_in_table = [&](const core::TextLine& line) {
        // Later lines are kept without a lookup, even where a short one would still fit the
        // budget.
        if (out_of_work)
            return false;
        bool any_text = false;
        for (const core::TextSpan& span : line.spans) {
            if (!span_shown_in_cell(span, bands, budget, out_of_work))
                return false;
            any_text = any_text || !core::trim_white_space(span.text).empty();
        }
        // A line of blank spans alone passes every lookup, but no table holds any words of it, so
        // it stays.
        return any_text;
    };
    lines.erase(std::remove_if(lines.begin(), lines.end(), shown_in_table), lines.end());
}

}  // namespace zarn::app

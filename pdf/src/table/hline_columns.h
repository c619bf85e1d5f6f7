// The columns of a horizontal-rule table: from the vertical rules that frame
// it, from recurring breaks in its rules, or from the alignment of the text
// between its rules, in that order.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/column_starts.h"
#include "pdf/src/table/hline_rows.h"
#include "pdf/src/table/table_records.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

// The table's reach: left and right ends of its rules, its lowest and
// highest row edges.
struct HlineExtent {
    double left = 0;
    double right = 0;
    double bottom = 0;
    double top = 0;
};

// What a horizontal-rule table's columns are found from.
struct HlineColumnClues {
    HlineMode mode = HlineMode::Normal;
    HlineExtent extent;
    std::span<const RulingLine> vertical;  // joined vertical rules
    std::span<const double> separators;    // from the breaks in the rules
    // The prepared spans of the page, and those of the table's band as
    // items, in the same order.
    std::span<const PdfTextSpan> spans;
    std::span<const ColumnItem> region;
};

// The spans, as items in their order, with text beyond white space whose
// centre lies within the rules' x-range and whose baseline lies within the
// band of the rows (both widened). The spans run top to bottom.
std::vector<ColumnItem> hline_region_items(std::span<const PdfTextSpan> spans, const HlineExtent& extent);

// Column boundaries, one more than the columns; empty when no rule finds
// two column starts.
std::vector<double> hline_column_boundaries(const HlineColumnClues& clues);

// Rows of support the alignment finder is asked for with `lines` text lines
// in the band: half of them, 2 below six lines, at most 4.
std::size_t column_support_for_lines(std::size_t lines);

// For each start, the largest of the start and the right ends of the items
// whose left edge lies less than 5.0 from it.
std::vector<double> right_edges_of_starts(std::span<const double> starts, std::span<const ColumnItem> items);

}  // namespace zarn::pdf

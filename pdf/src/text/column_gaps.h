// Column gap search: where a group of spans may be cut vertically, between
// two columns of text. find_column_gap looks at the gaps between the spans'
// left edges that many rows straddle; find_column_gap_statistical lays the
// spans on a grid of 2-unit cells and looks for the best block of free cells.
// The XY-cut scores a gap as width x row_fraction.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/text/page_diagnostics.h"
#include "pdf/src/text/span_geometry.h"

#include <cstddef>
#include <optional>
#include <span>

namespace zarn::pdf {

struct ColumnGap {
    double center = 0;        // x at which to cut
    double width = 0;         // width of the gap, page units
    double row_fraction = 0;  // share of the group's rows that support it, 0..1
    bool operator==(const ColumnGap&) const = default;
};

// The best gap between neighbouring span starts (15 units or wider) that at
// least 30 % of the rows straddle (text starting on both sides); when none
// does, candidates within 20 units of each other are merged and tried again.
// Nothing for a group without positive finite width and height.
std::optional<ColumnGap> find_column_gap(std::span<const PdfTextSpan> spans);

// The best-scoring free rectangle of the whitespace grid (at least 10 units
// wide and 40 % of the rows tall) with text on both sides. A grid wider than
// 10000 columns or taller than 10000 rows is capped with a ResourceLimit
// warning "whitespace grid capped at 10000 columns" / "... rows" through
// `diagnostics` (may be null) and searched as capped.
std::optional<ColumnGap> find_column_gap_statistical(std::span<const PdfTextSpan> spans,
                                                     const PageDiagnostics* diagnostics);

// The same searches over spans' gathered geometry (the XY-cut's groups).
std::optional<ColumnGap> find_column_gap(std::span<const SpanGeometry> spans);
std::optional<ColumnGap> find_column_gap_statistical(std::span<const SpanGeometry> spans,
                                                     const PageDiagnostics* diagnostics);

}  // namespace zarn::pdf

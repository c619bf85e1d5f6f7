// The part of horizontal-rule detection that follows the extraction of the
// ruling lines: rows, mode, extent, columns, the size check and the grid.
// Apart from detect_hline_tables so that it can be driven with rules
// directly.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

struct HlineRules {
    std::vector<RulingLine> horizontal;  // snapped and joined
    std::vector<RulingLine> vertical;    // snapped and joined
    std::vector<double> separators;      // from the breaks in the rules
};

// At most one table, from `spans` that run top to bottom (the prepared
// spans); warns (and returns none) when its grid exceeds
// HLINE_MAX_ROWS x HLINE_MAX_COLUMNS.
std::vector<PdfTable> hline_table_from_rules(const HlineRules& rules, std::span<const PdfTextSpan> spans,
                                             const TableBox& page_box, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf

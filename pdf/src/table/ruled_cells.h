// The cells of a ruled grid: a cell grows right across columns whose
// separator is not drawn and down across rows whose separator is not drawn,
// giving its column and row spans.
#pragma once

#include "pdf/src/table/segment_index.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// Distinct rule positions of one component: xs ascending left to right, ys
// ascending bottom to top.
struct RuledGrid {
    std::vector<double> xs;
    std::vector<double> ys;
};

// Rows top first, cells left to right with empty text; empty when no grid
// edge is ruled at all. The indexes are over the page's horizontal and
// vertical lines.
std::vector<PdfTableRow> build_ruled_cells(const RuledGrid& grid, const SegmentIndex& horizontal,
                                           const SegmentIndex& vertical);

}  // namespace zarn::pdf

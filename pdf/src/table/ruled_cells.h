// The cells of a ruled grid: a cell grows right across columns whose
// separator is not drawn and down across rows whose separator is not drawn,
// giving its column and row spans.
#pragma once

#include "pdf/src/table/segment_index.h"
#include "pdf/src/table/table_records.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

// The largest grid that is made into cells; its flags take R x C bytes.
inline constexpr std::size_t max_ruled_grid_rows = 1000;
inline constexpr std::size_t max_ruled_grid_columns = 500;

// Distinct rule positions of one component: xs ascending left to right, ys
// ascending bottom to top.
struct RuledGrid {
    std::vector<double> xs;
    std::vector<double> ys;
};

// Rows top first, cells left to right with empty text; empty when no grid
// edge is ruled at all, when the grid has fewer than two boundaries either
// way, or when it is larger than the limits above. The indexes are over the
// page's horizontal and vertical lines.
std::vector<PdfTableRow> build_ruled_cells(const RuledGrid& grid, const SegmentIndex& horizontal,
                                           const SegmentIndex& vertical);

}  // namespace zarn::pdf

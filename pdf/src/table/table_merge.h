// Ruled tables split into pieces (a grid drawn in parts, or broken by a gap
// in its rules) are joined when they lie edge to edge and their column
// edges agree. Leaves the list sorted top first.
#pragma once

#include "pdf/src/table/table_records.h"

#include <vector>

namespace zarn::pdf {

void merge_adjacent_tables(std::vector<PdfTable>& tables);

// Appends every cell's y0 then y1, in row and cell order, to `edges` unless
// an entry lies within 3.0 already.
void collect_row_edges(const std::vector<PdfTableRow>& rows, std::vector<double>& edges);

}  // namespace zarn::pdf

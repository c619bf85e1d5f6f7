// Tables drawn as grids: horizontal and vertical rules that cross form
// connected components, each component's distinct rule positions form a grid,
// and the grid's cells come from the rules actually drawn (missing
// separators make spanning cells).
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/table/table_records.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

// The ruled tables of a page, kind Ruled, rows with empty text; limits
// reached are warned through `sink` and shorten the result. The order is
// decided by position, so the same page always gives the same list.
std::vector<PdfTable> detect_ruled_tables(std::span<const PathItem> paths, const TableBox& page_box,
                                          PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf

// Cells placed by their edges and merged down columns, for the formats
// whose tables give each row's cell boundaries and mark merges per cell
// (RTF, Word 97-2003) instead of saying how many grid columns and rows a
// cell covers.
#pragma once

#include "core/src/document/page_table.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::core {

// Edges closer than this (in twips, a point) are one column boundary: rows
// whose borders were dragged by hand rarely line up exactly, and a sliver
// column between them would shift their values apart.
inline constexpr std::int32_t column_edge_tolerance = 20;

// The column boundaries of a table: every right edge of every row's cells,
// sorted, an edge within column_edge_tolerance of the boundary before it
// taken as that boundary. Empty when they are more than
// limits::max_table_columns (a damaged table then keeps one column per
// cell).
std::vector<std::int32_t> table_column_edges(std::span<const std::vector<std::int32_t>> row_edges);

// How many columns of `columns` (from table_column_edges) each cell of a
// row covers, the row's cells ending at `edges` (left to right): the
// boundaries past the previous cell's right edge up to its own, each edge
// taken with the tolerance, at least 1. A cell whose edge does not pass the
// one before it covers one column.
std::vector<std::uint64_t> cell_column_spans(std::span<const std::int32_t> edges,
                                             std::span<const std::int32_t> columns);

// How a cell takes part in a merge down its column.
enum class VerticalMerge : std::uint8_t { None, Start, Continue };

// Applies the merges `marks` (parallel to each row's cells, missing marks
// taken as None) to `rows`: a Start cell's row_span counts the Continue cells
// below it in the same column (where the cells' col_spans place them), and
// those cells leave their rows, their text joined to the start's on a new
// line. A Continue with no merge above to continue stays a cell of its own:
// dropped, it would pull the cells after it one column to the left.
void apply_vertical_merges(std::vector<PageTableRow>& rows, std::span<const std::vector<VerticalMerge>> marks);

}  // namespace zarn::core

// Block order: the last steps of layout analysis. reading_order_sort puts the
// XY-cut's partitions into reading order (columns left to right, blocks that
// share columns top to bottom); merge_full_width_lines builds the lines set
// apart before the cut (titles, footers across columns) and merges them into
// the ordered lines by baseline.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/text/line_building.h"
#include "pdf/src/text/page_diagnostics.h"
#include "pdf/src/text/xy_cut.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

// Consumes the partitions and returns them in reading order: the one order
// that agrees with the pairwise precedence of every two partitions. When the
// pairwise decisions form a cycle, the partitions come back in the order
// given, with a ReadingOrder warning "topological sort detected cycle in
// reading order, falling back to input order" through `diagnostics` (may be
// null).
std::vector<SpanPartition> reading_order_sort(std::vector<SpanPartition> partitions,
                                              const PageDiagnostics* diagnostics);

// The order in which reading_order_sort would return the blocks, each given
// by the positions of its spans in `spans`: indices into `blocks`, or
// 0, 1, 2, ... (with the same warning) on a cycle.
std::vector<std::size_t> reading_order_of(std::span<const PdfTextSpan> spans,
                                          const std::vector<std::vector<std::size_t>>& blocks,
                                          const PageDiagnostics* diagnostics);

// Builds lines of `removed` (the spans set apart as full-width lines) and
// merges them into `lines` by baseline, comparing only the heads of the two
// lists: a full-width line goes before the first line lower than it. Neither
// side is reordered. No removed spans leave `lines` unchanged.
void merge_full_width_lines(std::vector<PdfTextLine>& lines, std::vector<PdfTextSpan> removed);

}  // namespace zarn::pdf

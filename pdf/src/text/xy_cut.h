// XY-cut segmentation: splits a page's spans recursively at the best
// vertical cut (a column gap) or horizontal cut (a wide blank band between
// two rows that both span half the group) into partitions, each a block of
// text to be built into lines. Partitions come out left before right and top
// before bottom as the cuts are made; reading_order_sort settles the order.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/text/page_diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// One block of the page: spans that read as one column or band of a column,
// in the order they had in the input.
using SpanPartition = std::vector<PdfTextSpan>;

// Deepest level at which a group is still cut; a group below it is one
// partition.
inline constexpr std::uint32_t max_xy_cut_depth = 3;

// Consumes `spans` and returns its partitions; every span lands in exactly
// one partition, moved and unchanged. `depth` is 0 for the page; at depth 0
// only vertical cuts are tried. `diagnostics` (may be null) receives the
// whitespace grid's cap warnings.
std::vector<SpanPartition> xy_cut(std::vector<PdfTextSpan> spans, std::uint32_t depth,
                                  const PageDiagnostics* diagnostics);

// The same cut of `spans`, left in place, as positions: each block lists
// the positions in `spans` of the spans that xy_cut's partition of the same
// index would hold, in the same order. For callers that move each span
// once, straight into its line.
std::vector<std::vector<std::size_t>> xy_cut_positions(std::span<const PdfTextSpan> spans, std::uint32_t depth,
                                                       const PageDiagnostics* diagnostics);

// Splits at x = `cut` (a span whose centre lies left of the cut goes left)
// and cuts each side at depth + 1; refused, giving one partition of the left
// then the right spans, when either side is sparse.
std::vector<SpanPartition> split_blocks_at_x(std::vector<PdfTextSpan> spans, double cut, std::uint32_t depth,
                                             const PageDiagnostics* diagnostics);

// Splits at y = `cut` (a span on or above it goes up) and cuts each side at
// depth + 1, the upper side's partitions first.
std::vector<SpanPartition> split_blocks_at_y(std::vector<PdfTextSpan> spans, double cut, std::uint32_t depth,
                                             const PageDiagnostics* diagnostics);

// True when the spans hold fewer than 4 words per row: a column of page
// numbers, bullets or labels, which a vertical cut must not separate from
// its text. An empty sequence is not sparse.
bool is_sparse_partition(std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf

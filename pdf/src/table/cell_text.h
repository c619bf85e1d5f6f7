// Cell text: every cell takes the spans whose centre and baseline lie inside
// it (each span goes to one cell of a table, the first in row and cell
// order), assembled into lines top to bottom and words left to right, or in
// their reading order for Hebrew and Arabic.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/span_buckets.h"
#include "pdf/src/table/table_records.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::pdf {

// A span a cell took: its index among the prepared spans, and the cell's
// row and place in the row.
struct TakenSpan {
    std::uint32_t span = 0;
    std::uint32_t row = 0;
    std::uint32_t cell = 0;
    bool operator==(const TakenSpan&) const = default;
};

// Fills the text of every cell of `tables` from the prepared spans. With
// `taken`, it receives for every table the spans its cells took, ascending
// by span.
void fill_cell_text(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                    std::vector<std::vector<TakenSpan>>* taken = nullptr);

// The prepared spans indexed for finding each cell's spans. A page whose
// tables are filled more than once (and whose rows are split first) builds
// it once.
struct CellSpanIndex {
    SpanBuckets buckets;
    BaselineBands by_baseline;
};
CellSpanIndex index_cell_spans(std::span<const PdfTextSpan> spans);

// The same from the spans' bands as bucket_spans_by_y makes them, with only
// the bands the cells of `tables` reach ordered (bands_reached): enough for
// those cells, and for cells made from them that keep within their heights.
CellSpanIndex index_cell_spans(std::span<const PdfTextSpan> spans, SpanBuckets buckets,
                               std::span<const PdfTable> tables);

// The same fill over an index of `spans` built by index_cell_spans.
void fill_cell_text(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans, const CellSpanIndex& index,
                    std::vector<std::vector<TakenSpan>>* taken = nullptr);

// The two halves of a fill, for a caller that settles a table's extent
// from the spans its cells take before their text is put together: the
// spans the cells of `table` take, ascending by span, and the text of
// every cell that took one (a cell that took none keeps its text).
std::vector<TakenSpan> claim_cell_spans(const PdfTable& table, std::span<const PdfTextSpan> spans,
                                        const CellSpanIndex& index);
void assemble_cell_texts(PdfTable& table, std::span<const TakenSpan> taken, std::span<const PdfTextSpan> spans);

// Whether the table's cells, filled from `spans` through `index`, could
// hold text in two cells of each of two rows: each such cell must lie
// around a span that is not blank. Cells are asked without the fill's
// claims, so a span on the line between two cells counts for both; false
// therefore means the filled table has fewer than two rows of two cells
// with text.
bool may_fill_two_rows_of_two(const PdfTable& table, std::span<const PdfTextSpan> spans, const CellSpanIndex& index);

// One string per line, its spans joined with a space where the gap between
// neighbours (the later left or right of the earlier) is wider than 0.15 of
// the font size, unless one of them brings a space of its own at the join.
std::vector<std::string> join_line_spans(const std::vector<std::vector<const PdfTextSpan*>>& lines);

}  // namespace zarn::pdf

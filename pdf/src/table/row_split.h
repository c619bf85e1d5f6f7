// A detected row whose text sits on distinct baselines (a ruled table with
// one rule around several lines of records) becomes one row per record: a
// record starts at a baseline group with text in the row's first cell, and
// the groups below it without any are the further lines of its wrapped
// cells. Cuts lie halfway between the groups either side; a row holding one
// record stays whole.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/span_buckets.h"
#include "pdf/src/table/table_records.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// The most cells the split rows of one page may hold together; a split that
// would pass it is not made, with one warning.
inline constexpr std::uint64_t max_split_cells = 500000;

// `spans` are the prepared spans.
void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                             PdfDiagnosticsSink& sink);

// The same over the spans' bands as bucket_spans_by_y makes them, for a
// caller that has them already.
void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                             const SpanBuckets& buckets, PdfDiagnosticsSink& sink);

// The same with the bands the rows reach already ordered by baseline (as
// order_bands_by_baseline orders them, over at least bands_reached of the
// tables), for a caller that finds the cells' spans through them too.
void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                             const SpanBuckets& buckets, const BaselineBands& by_baseline, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf

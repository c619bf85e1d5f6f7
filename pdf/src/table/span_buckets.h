// The page's spans indexed by baseline in 50-unit bands, so that finding the
// spans of a row or cell looks at a few bands instead of every span.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

struct SpanBuckets {
    // Band b holds, in index order, the spans with non-empty text whose
    // baseline lies in [base_y + 50 b, base_y + 50 (b + 1)); the last band
    // also takes everything above.
    std::vector<std::vector<std::size_t>> bands;
    double base_y = 0.0;
};

// The lowest and highest baselines of the spans with text; NaN for both
// when no span has text.
struct BaselineRange {
    double low;
    double high;
};
BaselineRange text_baseline_range(std::span<const PdfTextSpan> spans);

// At most 100,000 bands; none when the baselines of the spans with text do
// not lie between finite bounds.
SpanBuckets bucket_spans_by_y(std::span<const PdfTextSpan> spans);

// The bands that may hold baselines between lo and hi: first..last clamped to
// the bands; empty (first > last) when there are none.
struct BandRange {
    std::size_t first = 1;
    std::size_t last = 0;
};
BandRange band_range(const SpanBuckets& buckets, double lo, double hi);

// The bands that any cell of `tables`, or any row made of their cells,
// asks band_range for: those between the lowest foot and the highest top
// of the cells. Every band when a cell's foot or top is NaN, as band_range
// puts NaN in the lowest band.
BandRange bands_reached(const SpanBuckets& buckets, std::span<const PdfTable> tables);

// The spans of the bands of `within` again, ordered by baseline, so that a
// row of cells looks only at the spans of its bands within its height;
// the other bands are left empty. Spans with a NaN baseline are left out:
// they can never lie inside a cell.
struct BaselineSpan {
    double y = 0;
    std::size_t index = 0;
};
struct BaselineBands {
    std::vector<BaselineSpan> entries;
    std::vector<std::size_t> band_start;  // band b is entries[band_start[b], band_start[b + 1])
};
BaselineBands order_bands_by_baseline(const SpanBuckets& buckets, std::span<const PdfTextSpan> spans,
                                      BandRange within);

// The entries of band `band` whose baseline lies in [y0, y1]; none when
// either bound is NaN.
std::span<const BaselineSpan> spans_with_baseline_within(const BaselineBands& bands, std::size_t band, double y0,
                                                         double y1);

}  // namespace zarn::pdf

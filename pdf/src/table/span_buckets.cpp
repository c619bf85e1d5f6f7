#include "pdf/src/table/span_buckets.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
SpanBuckets bucket_spans_by_y(std::span<const PdfTextSpan>) { return {}; }

// Stand-in until the real one lands.
BandRange band_range(const SpanBuckets&, double, double) { return {}; }

}  // namespace zarn::pdf

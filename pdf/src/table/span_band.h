// The prepared spans whose baselines lie in a band of the page. They run
// top to bottom (baselines descending in the total order), so the band is
// one stretch of them, found by two binary searches instead of a pass over
// the page.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <span>

namespace zarn::pdf {

// The spans with low <= y <= high, as comparing the numbers selects them: a
// zero bound takes both zeros, which the total order alone would part, and
// spans with a NaN baseline sort outside every band of numbers. A NaN bound
// orders as the total order places it.
inline std::span<const PdfTextSpan> spans_in_band(std::span<const PdfTextSpan> spans, double low, double high) {
    if (high == 0)
        high = 0.0;
    if (low == 0)
        low = -0.0;
    auto first = std::partition_point(spans.begin(), spans.end(),
                                      [&](const PdfTextSpan& span) { return total_greater(span.y, high); });
    auto last = std::partition_point(first, spans.end(),
                                     [&](const PdfTextSpan& span) { return !total_less(span.y, low); });
    return std::span<const PdfTextSpan>(first, last);
}

}  // namespace zarn::pdf

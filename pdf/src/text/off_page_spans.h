// Text placed wholly outside the page's visible box (parked off the sheet,
// or cut away by the crop box) is not part of what the page shows.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/document/page.h"

#include <vector>

namespace zarn::pdf {

// The box a span's glyphs may cover, in page space: along its direction from
// the origin to the advanced origin, across it from 0.3 of the font size
// below the baseline to a full font size above.
PageRect span_reach(const PdfTextSpan& span);

// Removes the spans whose reach lies wholly outside `box`; the others keep
// their order. A span with a coordinate that is not a number stays.
void drop_spans_off_page(std::vector<PdfTextSpan>& spans, const PageRect& box);

}  // namespace zarn::pdf

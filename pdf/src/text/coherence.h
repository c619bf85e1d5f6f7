// Coherence score: how well a page's spans, in the order given (the content
// stream's), already read top to bottom within each column. The share of
// consecutive span pairs within a column whose baseline stays level or moves
// down the page, weighted by the spans in each column; a column of one span
// counts as coherent. The reading-order driver keeps stream order when the
// score is high.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <span>

namespace zarn::pdf {

// Between 0.0 and 1.0; 1.0 for fewer than two spans. Columns are runs of
// span centres (x + max(width, 0) / 2) no more than twice the median font
// size apart; each span counts in the column whose mean centre is nearest.
double coherence_score(std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf

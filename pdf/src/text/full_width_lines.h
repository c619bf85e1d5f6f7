// Full-width lines: before the XY-cut looks for column gaps, the spans of
// lines that stretch across most of the text area without a large internal
// gap (a title set across two columns, a footer) are taken out, so that they
// neither hide the gap nor get cut into columns. Block ordering merges them
// back by baseline.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <cstddef>
#include <vector>

namespace zarn::pdf {

// Removes from `spans` the spans of full-width lines and returns them in the
// order they had; the spans that stay keep their order. A line (spans within
// 2.0 of its first span's baseline) is full-width when it is wider than the
// width threshold (0.8 of the text extent when fewer than 3 spans have a
// positive width, else the larger of half the extent and 1.3 median span
// widths) and no blank inside it (from the furthest right edge reached, left
// to right, to the next span's left edge) is wider than 15 units and, with
// 3 or more blanks, 3 median blanks. Pages of fewer than 3 spans, or whose
// text extent is not a positive finite number, give nothing.
std::vector<PdfTextSpan> extract_full_width_lines(std::vector<PdfTextSpan>& spans);

}  // namespace zarn::pdf

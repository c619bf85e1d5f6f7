// Text painted twice at one place (overprinted a hair to the side to look
// bold, or a page furniture drawn once per layer) reads once.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <vector>

namespace zarn::pdf {

// Removes every span that repeats another at the same place: the same text,
// font size, direction and visibility, with origins no further apart than
// 0.15 of the font size and half the span's width along either axis. Of a
// repeated run the leftmost copy stays (the first painted of copies at one
// point); the others keep their order.
void drop_repeated_spans(std::vector<PdfTextSpan>& spans);

}  // namespace zarn::pdf

// The box a shown run of text stands in, in page space: what the raw spans
// of the presentation layer carry as their placement, and what drawing
// sets their glyphs out along.
#pragma once

#include "core/src/document/text_run.h"
#include "core/src/values.h"

namespace zarn::pdf {

// A span turned by more than 45 and less than 135 degrees either way runs
// vertically: it spans its font size to the left of x and its extent (the
// width, or 0.6 of the font size per character when the width is not
// positive) up from y. Any other span covers x to x + width and y to y +
// font size. Each pair is ordered; a NaN operand yields the other.
core::BoundingBox raw_span_box(const core::PlacedTextRun& span);

}  // namespace zarn::pdf

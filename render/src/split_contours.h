// The point list of a glyph placed by the TrueType hinting interpreter,
// cut back into the contours the rasterizer takes.
#pragma once

#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::render {

// One contour per end index (the index of a contour's last point), in the
// order of the end indices: the points after the previous end up to and
// including this one. An end index at or past the point count ends the
// cutting; one that repeats or goes back adds nothing; points after the
// last end used belong to no contour (the interpreter's phantom points).
// Never fails and never reaches outside `points`.
std::vector<std::vector<font::OutlinePoint>> split_contours(std::span<const font::OutlinePoint> points,
                                                            std::span<const std::size_t> end_indices);

}  // namespace zarn::render

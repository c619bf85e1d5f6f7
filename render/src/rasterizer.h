// Exact-area coverage of a glyph outline: every polygon edge adds its signed
// area to a per-row accumulation buffer, and a running sum along the row
// gives each pixel's coverage. The result is an 8-bit CoverageBitmap in
// device pixels (y down) for composite_coverage.
//
// Nothing here fails: an outline that draws nothing gives no bitmap.
#pragma once

#include "font/src/postscript/ps_hint_params.h"
#include "font/src/types/glyph_outline.h"
#include "render/src/compositor.h"
#include "render/src/outline_fit.h"
#include "render/src/page_geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::render {

// How off-curve points are read. TrueType outlines (and points placed by
// the TrueType hinting interpreter) are quadratic: every off-curve point is
// a control point, and two in a row have an implied on-curve point midway.
// CFF and Type 1 outlines are cubic: two off-curve points between on-curve
// points are the controls of one cubic segment.
enum class OutlineCurves : std::uint8_t { Quadratic, Cubic };

// One polygon edge relative to the bitmap's top-left corner, top end first.
struct RasterEdge {
    double y_top = 0;
    double y_bottom = 0;
    double x_top = 0;      // x at y_top
    double dxdy = 0;       // x per unit of y
    double direction = 0;  // +1 running down the bitmap in contour order, −1 up
};

// The coverage of `contours` (outline units, y up) mapped to device pixels
// as X = x_offset + x × scale, Y = y_offset − y × scale. The bitmap's left
// and top are its device position; dx_min and dx_max are 0. When stem hints
// or hint parameters are given (not null), the outline is grid-fitted at
// `scale` by prepare_path first.
//
// No bitmap when there is nothing to draw: no contours, a scale that is not
// above 0 (or not a number), no contour that flattens to two points, or a
// box taller than 8500 or wider than 25500 pixels. A contour of one point
// still gives a (blank) bitmap.
std::optional<CoverageBitmap> rasterize_fill(std::span<const std::vector<font::OutlinePoint>> contours,
                                             const StemHints* hints, const font::PsHintParams* params,
                                             OutlineCurves curves, double scale, double x_offset, double y_offset);

// Appends the flattening of the cubic p0 p1 p2 p3 (p0 already in `points`),
// halving it until its control polygon is within 0.05 pixel of its chord
// or 16 halvings deep. Callers pass depth 0.
void flatten_cubic(std::vector<PixelPoint>& points, int depth, PixelPoint p0, PixelPoint p1, PixelPoint p2,
                   PixelPoint p3);

// Adds the edge's signed coverage of pixel row `row` (row ≤ y < row + 1) to
// the first `width` entries of `accumulation`. The additions of one edge in
// one row sum to its signed height in that row, so every column right of
// the edge receives the full height through the running sum.
void accumulate_edge_row(std::span<double> accumulation, std::uint32_t width, const RasterEdge& edge,
                         std::int64_t row);

}  // namespace zarn::render

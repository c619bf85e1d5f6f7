// The outline of a stroked polyline: the line offset by half its width on
// both sides, with joins at inner vertices and caps at the ends (or a join
// at the closing vertex of a closed polyline), as one polygon for a nonzero
// fill.
//
// Never fails and reports nothing. Segments shorter than 1e-12 pixels are
// skipped; a polyline made only of them gives an empty outline, and a cap or
// closing join that needs the direction of a degenerate first or last
// segment is left out.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/page_geometry.h"
#include "render/src/scanline_fill.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zarn::render {

// The outline of the polyline: the plus side (points p + hw·n, n the left
// normal of each segment), the minus side reversed, then the start cap. It
// may be empty; fewer than three points fill nothing. The style gives the
// cap, the join and the miter limit; `half_width` is in pixels. An outline
// that would have more than `max_points` points is given up and empty.
DevicePolygon stroke_polyline(std::span<const PixelPoint> points, bool closed, const core::StrokeStyle& style,
                              double half_width, std::size_t max_points = SIZE_MAX);

// Appends the points of the join at vertex p, between segments with unit
// normals n_in and n_out, to both sides: the inner side of the turn gets its
// two offset points, the outer side the miter, bevel or round join. A
// straight continuation or a full reversal gets only the outgoing offsets.
void stroke_join(DevicePolygon& plus, DevicePolygon& minus, core::LineJoin join, PixelPoint p, PixelPoint n_in,
                 PixelPoint n_out, double half_width, double miter_limit);

}  // namespace zarn::render

// Drawing one positioned shape: rectangles filled and stroked with
// anti-aliased spans and bands, lines as bands or hard-edged brush lines,
// polygons filled by scan conversion at each pixel row's top edge.
//
// Never fails and reports nothing: degenerate geometry draws nothing and
// pixels off the page are skipped. Large dark filled rectangles are left out
// on purpose: they are almost always page backgrounds or scanner borders
// that would black out the text drawn over them.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/page_geometry.h"

namespace zarn::render {

// The corners of what a shape draws, in pixels, for the box a masked shape
// saves and restores: its geometry, and for a polygon also the crossings
// its scan conversion extrapolates to. A polygon without points gives an
// empty box (min above max).
struct PixelBounds {
    double min_x = 0;
    double min_y = 0;
    double max_x = 0;
    double max_y = 0;
};

PixelBounds shape_pixel_bounds(const core::PositionedShape& shape, const PageGeometry& geometry);

// Whether the shape is left out entirely: a filled rectangle of more than
// 5000 square points whose fill colour is absent or has every component
// below 30.
bool is_left_out(const core::PositionedShape& shape);

// Draws the shape into the page. A shape with clip paths or soft masks is
// drawn over a saved copy of its box and then masked; any other is drawn
// straight in.
void draw_positioned_shape(PageBuffer& page, const core::PositionedShape& shape, const PageGeometry& geometry);

}  // namespace zarn::render

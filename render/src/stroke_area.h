// The area a stroke covers, as an anti-aliased coverage plane: the stroke
// drawn as a paint path would draw it (dashes, caps, joins), in black on
// white over a scratch buffer of its box, its darkness taken as coverage.
// Patterns and shadings that paint a stroke paint through this plane.
//
// Never fails and reports nothing: a stroke that covers no page pixel, or
// that the budget leaves out, gives no plane.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/page_geometry.h"
#include "render/src/paint_budget.h"

#include <optional>

namespace zarn::render {

// Coverage (0 none, 255 whole) of the page pixels of the stroke's box; the
// plane's left and top place it on the page.
std::optional<PageMask> stroke_area_coverage(const core::StrokeArea& area, const PageGeometry& geometry,
                                             std::uint32_t page_width, std::uint32_t page_height,
                                             PaintBudget& budget);

// Draws the shading only inside the stroke's outline (and its own clips),
// blended by the outline's coverage.
void draw_shading_in_stroke(PageBuffer& page, const core::PaintShading& shading, const PageGeometry& geometry,
                            PaintBudget& budget);

}  // namespace zarn::render

// Pattern fills. The pattern's cell is not drawn: the region it fills is
// painted in one flat colour, the pattern's fallback colour (mid grey
// without one), anti-aliased by four sub-scanlines per pixel row with
// exact horizontal coverage, at the pattern's alpha. The cell's content,
// box, steps and matrix are not read, so there is no tiling to bound.
//
// Never fails and reports nothing: alpha 0, no subpath of three points or
// no edge that is not flat draws nothing; the region is cut to the page.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/page_geometry.h"

namespace zarn::render {

void fill_pattern(PageBuffer& page, const core::PaintPattern& pattern, const PageGeometry& geometry);

}  // namespace zarn::render

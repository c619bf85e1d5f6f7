// Smooth shadings: the colour function arrives sampled evenly over the
// parameter range 0..1, so drawing finds each pixel centre's parameter on
// the axial or radial geometry, picks the nearest sample and blends it in
// at the shading's alpha. It paints every pixel inside its clip (the whole
// page when it has none) that its geometry and extend flags give a
// parameter; only the box of the clip is visited. Mesh and patch shadings
// arrive as triangles, each blending its corners' colours, and are drawn
// until limits::max_mesh_pixel_visits pixel centres have been tested.
//
// Never fails and reports nothing: the unsupported kind, an empty sample
// list and geometry that is not finite draw nothing; pixels without a
// parameter stay as they were.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/page_geometry.h"

namespace zarn::render {

void draw_shading(PageBuffer& page, const core::PaintShading& shading, const PageGeometry& geometry);

}  // namespace zarn::render

// Anti-aliased filling of polygons in one colour: every pixel row is sampled
// on four sub-scanlines, each finds its covered spans by the fill rule and
// measures them exactly across the columns, and a pixel's coverage (the mean
// of its four fractions) scales the opacity with which the colour is blended.
//
// Never fails and reports nothing. Polygons of fewer than two points and
// horizontal edges add nothing; spans and pixels off the page are skipped.
// Point coordinates are held within ±limits::max_device_coordinate, a value
// that is not a number counting as 0.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/limits.h"
#include "render/src/page_geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::render {

// Device points; the last joins the first.
using DevicePolygon = std::vector<PixelPoint>;

// Fills the polygons together by the fill rule (a point is inside when its
// winding number is not 0, or odd), so overlaps are blended only once. A
// fill whose edges would cross the page's sub-scanlines more than
// `max_crossings` times in all is left out.
void fill_path_scanlines(PageBuffer& page, std::span<const DevicePolygon> polygons, core::FillRule rule,
                         core::Color color, std::uint8_t alpha,
                         std::uint64_t max_crossings = limits::max_fill_crossings);

}  // namespace zarn::render

// Painting one paint path: its segments flattened under the path's matrix
// and the page mapping into device polylines, filled by the path's fill
// rule, then stroked by cutting dashes, outlining every subpath or dash and
// filling all outlines together with the nonzero rule, so that overlapping
// dashes and self-crossing strokes are blended once. Both keep to the clip
// the path was painted under.
//
// Never fails and reports nothing: a path without segments, of single
// points or of zero-length segments draws nothing; a fill without colour or
// rule and an absent stroke are skipped. Hostile numbers are bounded:
// device coordinates are held within ±limits::max_device_coordinate (not a
// number gives 0), curves and paths flatten to at most
// limits::max_curve_points and limits::max_path_points points, and strokes
// keep to limits::max_outline_points and limits::max_dash_steps.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/limits.h"
#include "render/src/page_geometry.h"
#include "render/src/paint_budget.h"
#include "render/src/scanline_fill.h"

#include <span>
#include <vector>

namespace zarn::render {

// One flattened subpath in device pixels: at least two points.
struct FlatSubpath {
    DevicePolygon points;
    bool closed = false;
};

// The subpaths of the segments, each point mapped by ctm to the page and by
// the page geometry to pixels. A close appends the start point unless the
// last point lies within 1e-6 pixels of it; subpaths of fewer than two
// points are dropped. Curves flatten to within a quarter pixel.
std::vector<FlatSubpath> flatten_path(std::span<const core::PathSegment> segments, const core::Transform& ctm,
                                      const PageGeometry& geometry);

// Appends the flattening of the cubic p0 p1 p2 p3 (p0 is already in the
// list, p3 is always the last point added) by midpoint subdivision until
// each piece's control points lie within a quarter pixel of its chord, 18
// levels deep at most, and adding at most `max_points` points.
void flatten_path_cubic(std::vector<PixelPoint>& points, PixelPoint p0, PixelPoint p1, PixelPoint p2, PixelPoint p3,
                        std::size_t max_points = limits::max_curve_points);

// Half the stroke width in pixels for a line width in user units and the
// device factor k (scale × √|det ctm|): never below half a pixel, 0.5 for
// zero, negative and not-a-number widths, and at most
// limits::max_device_coordinate.
double stroke_half_width(double line_width, double k);

// Draws the path's fill, then its stroke, each charged to `budget` first
// and left out when it costs more than is left.
void draw_paint_path(PageBuffer& page, const core::PaintPath& path, const PageGeometry& geometry,
                     PaintBudget& budget);

}  // namespace zarn::render

/*
 * Turns a stroke into a coverage plane by drawing it black on white in a scratch buffer, and uses
 * that plane to confine a shading to the stroke. The stroke's pixel box comes first, because it
 * sizes the scratch buffer and places the plane on the page. For a shading, the page pixels of
 * that box are saved, the shading is drawn over them, and the saved pixels are then mixed back by
 * the coverage. The save has to come before the drawing, or there would be nothing left to
 * restore.
 */
#include "render/src/stroke_area.h"

#include "render/src/clip.h"
#include "render/src/convert.h"
#include "render/src/path_paint.h"
#include "render/src/shading.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

namespace zarn::render {

namespace {

// The pixel box of the stroke's points, widened by how far a stroke of its
// style can reach past them (a miter join reaches miter_limit half widths).
PixelBox stroke_box(const core::StrokeArea& area, const PageGeometry& geometry, std::uint32_t page_width,
                    std::uint32_t page_height) {
    // The bounds start inverted, so a path that adds no point still has min above max and is
    // caught below. A NaN coordinate compares false in std::min and std::max and leaves the bounds
    // as they were.
    double min_x = INFINITY;
    double min_y = INFINITY;
    double max_x = -INFINITY;
    double max_y = -INFINITY;
    auto add = [&](double x, double y) {
        const core::Point on_page = core::transform_point(area.ctm, x, y);
        const PixelPoint pixel = to_pixel(geometry, on_page.x, on_page.y);
        min_x = std::min(min_x, pixel.x);
        min_y = std::min(min_y, pixel.y);
        max_x = std::max(max_x, pixel.x);
        max_y = std::max(max_y, pixel.y);
    };
    for (const core::PathSegment& segment : area.segments) {
        std::visit(core::Overloaded{
                       [&](const core::MoveTo& move) { add(move.x, move.y); },
                       [&](const core::LineTo& line) { add(line.x, line.y); },
                       [&](const core::CurveTo& curve) {
                           // A Bézier curve stays within the hull of its control points, so these
                           // points bound it without flattening, if sometimes loosely.
                           add(curve.c1x, curve.c1y);
                           add(curve.c2x, curve.c2y);
                           add(curve.ex, curve.ey);
                       },
                       [&](const core::ClosePath&) {},
                   },
                   segment.value);
    }
    if (!(min_x <= max_x) || !(min_y <= max_y))
        return {};
    // The root of the determinant is the matrix's mean scale: a = 4, d = 1, b = c = 0 at page
    // scale 2 gives k = 4.
    const double k = geometry.scale * std::sqrt(std::fabs(area.ctm.a * area.ctm.d - area.ctm.b * area.ctm.c));
    // The floor of √2 covers the corner of a projecting square cap, which a small miter limit
    // would cut off: half width 3 with limit 1 reaches about 4.24 pixels, with limit 10 it reaches
    // 30.
    const double reach = stroke_half_width(area.style.line_width, k) *
                         std::max(double(area.style.miter_limit), std::sqrt(2.0));
    return masking_box(min_x - reach, min_y - reach, max_x + reach, max_y + reach, 1.0, 1.0, page_width,
                       page_height);
}

}  // namespace

std::optional<PageMask> stroke_area_coverage(const core::StrokeArea& area, const PageGeometry& geometry,
                                             std::uint32_t page_width, std::uint32_t page_height,
                                             PaintBudget& budget) {
    const PixelBox box = stroke_box(area, geometry, page_width, page_height);
    if (box.empty())
        return std::nullopt;
    const std::uint32_t width = std::uint32_t(box.x1 - box.x0);
    const std::uint32_t height = std::uint32_t(box.y1 - box.y0);
    // White everywhere, so a pixel the stroke never touches ends with coverage 0.
    std::vector<std::uint8_t> scratch(std::uint64_t(width) * height * 3, 255);
    PageBuffer buffer{scratch, width, height};
    // The page mapping moved so that the box's corner is pixel (0, 0).
    const PageGeometry shifted{geometry.origin_x + box.x0 / geometry.scale, geometry.page_top - box.y0 / geometry.scale,
                               geometry.scale};
    core::PaintPath path;
    path.segments = area.segments;
    path.stroke = area.style;
    // Opaque black replaces the style's own paint, so that darkness measures coverage alone.
    path.stroke->color = core::Color{0, 0, 0};
    path.stroke->alpha = 255;
    path.ctm = area.ctm;
    draw_paint_path(buffer, path, shifted, budget);

    PageMask coverage{std::vector<std::uint8_t>(std::uint64_t(width) * height), width, height, box.x0, box.y0};
    // Black on white is grey, so one of the three channels is enough: 255 gives 0, 55 gives 200.
    for (std::uint64_t i = 0; i < coverage.bytes.size(); ++i)
        coverage.bytes[i] = std::uint8_t(255 - scratch[i * 3]);
    return coverage;
}

void draw_shading_in_stroke(PageBuffer& page, const core::PaintShading& shading, const PageGeometry& geometry,
                            PaintBudget& budget) {
    if (!shading.stroke_area)
        return;
    std::optional<PageMask> coverage =
        stroke_area_coverage(*shading.stroke_area, geometry, page.width, page.height, budget);
    if (!coverage)
        return;
    const PixelBox box{coverage->left, coverage->top, coverage->left + std::int32_t(coverage->width),
                       coverage->top + std::int32_t(coverage->height)};
    // The shading keeps to the box, the only pixels put back afterwards.
    core::PaintShading inside = shading;
    // Pixel edges go back to page units: with origin 0 and scale 2, x0 = 30 gives left = 15. Rows
    // count downward from page_top, so y0 is the top edge.
    const double left = geometry.origin_x + box.x0 / geometry.scale;
    const double right = geometry.origin_x + box.x1 / geometry.scale;
    const double top = geometry.page_top - box.y0 / geometry.scale;
    const double bottom = geometry.page_top - box.y1 / geometry.scale;
    // Added to the copy, beside the clips the shading already has; the caller's shading stays
    // unchanged.
    inside.active_clips.push_back(core::ClipPath{{{{left, bottom}, {right, bottom}, {right, top}, {left, top}}}});
    const std::vector<std::uint8_t> saved = save_box(page, box);
    draw_shading(page, inside, geometry);
    apply_shape_masks(page, box, saved, std::nullopt, coverage);
}

}  // namespace zarn::render

/*
 * Paints one record of a page into its pixel buffer, within a shared work budget. A record without
 * a soft mask goes from draw_record straight to draw_unmasked, which passes it to the drawing
 * routine for its kind. A masked record is drawn in full over a saved copy of the pixels it can
 * reach, then faded back towards that copy by the mask's opacity. That opacity comes from painting
 * the mask group's own records through draw_record into a separate buffer, so masks can nest until
 * mask_depth reaches its limit. The work estimates decide only whether something is drawn, while
 * the reach boxes decide which pixels are saved and faded.
 */
#include "render/src/record_drawing.h"

#include "render/src/convert.h"
#include "render/src/image_drawing.h"
#include "render/src/limits.h"
#include "render/src/path_paint.h"
#include "render/src/pattern.h"
#include "render/src/shading.h"
#include "render/src/shape_drawing.h"
#include "render/src/stroke_area.h"
#include "render/src/text_clip.h"

#include "core/src/values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

namespace zarn::render {

namespace {

// Page pixels of a box in page space.
std::uint64_t box_pixels(const core::BoundingBox& box, const PageGeometry& geometry, const PageBuffer& page) {
    // Page space has y up and pixels have y down, so y_max gives the top row and y_min the bottom
    // one.
    return covered_pixels(pixel_x(geometry, box.x_min), pixel_y(geometry, box.y_max), pixel_x(geometry, box.x_max),
                          pixel_y(geometry, box.y_min), page.width, page.height);
}

// The box of points in page space; none for no points.
std::optional<core::BoundingBox> points_box(std::span<const core::Subpath> subpaths, const core::Transform* to_page) {
    // The box is seeded from the first point rather than from zeros, which would pull the page
    // origin into it.
    std::optional<core::BoundingBox> box;
    for (const core::Subpath& subpath : subpaths) {
        for (core::Point point : subpath) {
            if (to_page)
                point = core::transform_point(*to_page, point.x, point.y);
            if (!box)
                box = core::BoundingBox{point.x, point.y, point.x, point.y};
            box->x_min = std::min(box->x_min, point.x);
            box->y_min = std::min(box->y_min, point.y);
            box->x_max = std::max(box->x_max, point.x);
            box->y_max = std::max(box->y_max, point.y);
        }
    }
    return box;
}

// Page pixels of the box of points in page space; the whole page for none.
std::uint64_t points_pixels(std::span<const core::Subpath> subpaths, const core::Transform* to_page,
                            const PageGeometry& geometry, const PageBuffer& page) {
    // A path without points has no box to measure, so it is charged at the highest price, the
    // whole page.
    const std::optional<core::BoundingBox> box = points_box(subpaths, to_page);
    return box ? box_pixels(*box, geometry, page) : std::uint64_t(page.width) * page.height;
}

// What a shading costs: the pixels of its smallest clip's box, or the page.
std::uint64_t shading_work(const core::PaintShading& shading, const PageGeometry& geometry, const PageBuffer& page) {
    // Starting from the page's own area keeps the estimate an upper bound: each clip can only
    // lower it, and a clip without points counts as the whole page and changes nothing.
    std::uint64_t pixels = std::uint64_t(page.width) * page.height;
    for (const core::ClipPath& clip : shading.active_clips)
        pixels = std::min(pixels, points_pixels(clip.subpaths, nullptr, geometry, page));
    return pixels;
}

// What a positioned shape costs: the page pixels of its box and of a band
// of its line width along the page's width and height (a stroke can reach
// no further than the page).
std::uint64_t shape_work(const core::PositionedShape& shape, const PageGeometry& geometry, const PageBuffer& page) {
    // Lines and rectangles are measured by their corners, with no list of
    // points built for them: a slide or sheet may draw thousands.
    std::uint64_t pixels = std::uint64_t(page.width) * page.height;
    if (const auto* line = std::get_if<core::LineShape>(&shape.kind.value)) {
        pixels = box_pixels({std::min(line->x1, line->x2), std::min(line->y1, line->y2), std::max(line->x1, line->x2),
                             std::max(line->y1, line->y2)},
                            geometry, page);
    } else if (const auto* rect = std::get_if<core::RectShape>(&shape.kind.value)) {
        // Width and height may be negative, so both ends are compared: x = 10 with width −4 spans
        // 6 to 10.
        pixels = box_pixels({std::min(rect->x, rect->x + rect->width), std::min(rect->y, rect->y + rect->height),
                             std::max(rect->x, rect->x + rect->width), std::max(rect->y, rect->y + rect->height)},
                            geometry, page);
    } else if (const auto* polygon = std::get_if<core::PolygonShape>(&shape.kind.value)) {
        pixels = points_pixels(polygon->subpaths, nullptr, geometry, page);
    }
    const double sides = double(page.width) + double(page.height);
    // The lower bound makes a line of zero width count as one pixel wide. On a 600 × 800 page at
    // scale 1.5, a line width of 2 gives a band of 3 pixels along 1400, which is 4200 pixels of
    // stroke work.
    const double band = std::clamp(shape.line_width * geometry.scale, 1.0, sides);
    return pixels + std::uint64_t(band * sides) * work_per_pixel + work_per_piece;
}

// What an image placement costs: the page pixels it covers and the samples
// it is resampled from.
std::uint64_t image_work(const core::ImagePlacement& placement, std::span<const core::ImageAsset> images,
                         const PageGeometry& geometry, const PageBuffer& page) {
    // An asset index past the end of the list adds no samples, so such a placement is still
    // charged for the page pixels of its box.
    std::uint64_t samples = 0;
    if (placement.asset_index < images.size())
        samples = std::uint64_t(images[placement.asset_index].width) * images[placement.asset_index].height;
    return box_pixels(placement.bbox, geometry, page) + samples;
}

// The blend mode the record paints with.
core::BlendMode blend_mode_of(const PaintItem& item) {
    return std::visit([](const auto* record) { return record->blend_mode; }, item.record);
}

// Draws the record as if it had no mask. A record whose charge is refused is left out entirely
// rather than drawn in part by this function. Paths are not charged here: draw_paint_path receives
// the budget itself. Patterns are charged for their area here and also receive the budget for the
// work inside them.
void draw_unmasked(const PaintItem& item, RecordTarget& target) {
    PageBuffer& page = target.page;
    const PageGeometry& geometry = target.geometry;
    PaintBudget& budget = target.budget;
    // Every colour the record puts into the page blends by its mode.
    page.blend = blend_mode_of(item);
    std::visit(core::Overloaded{
                   [&](const core::ImagePlacement* placement) {
                       if (budget.charge(image_work(*placement, target.images, geometry, page)))
                           draw_image_placement(page, *placement, target.images, geometry, target.decode_cache);
                   },
                   [&](const core::PositionedShape* shape) {
                       if (budget.charge(shape_work(*shape, geometry, page)))
                           draw_positioned_shape(page, *shape, geometry);
                   },
                   [&](const core::PaintPath* path) { draw_paint_path(page, *path, geometry, budget); },
                   [&](const core::PaintShading* shading) {
                       // This return leaves only the lambda, so the blend mode is still reset
                       // after the visit.
                       if (!budget.charge(shading_work(*shading, geometry, page)))
                           return;
                       if (shading->stroke_area)
                           draw_shading_in_stroke(page, *shading, geometry, budget);
                       else
                           draw_shading(page, *shading, geometry);
                   },
                   [&](const core::PaintPattern* pattern) {
                       if (budget.charge(
                               points_pixels(pattern->fill_subpaths, &pattern->ctm_at_paint, geometry, page)))
                           fill_pattern(page, *pattern, geometry, budget, &target.fonts);
                   },
                   [&](const core::RawSpan* run) {
                       // The text layer of a scanned page is painted
                       // invisibly: it is there to be read, not seen.
                       if (!run->is_invisible && budget.charge(box_pixels(run->bbox, geometry, page))) {
                           // The text target is shared by all runs drawn into this buffer, so the
                           // clip has to be set anew before each run; otherwise a run would be
                           // drawn through the clip of the one before it.
                           target.text.clip = target.text_clips.plane_for(run->clip, geometry, page.width, page.height);
                           draw_text_run(*run, target.text);
                       }
                   },
               },
               item.record);
    // The blend mode is state of the page buffer, so it is put back to Normal to keep it from
    // leaking into whatever is drawn there next.
    page.blend = core::BlendMode::Normal;
}

// The mask stays owned by the record and null means no mask. Its address also serves as its
// identity in plane_covering, so records that share one group object share its drawn plane.
const core::SoftMaskGroup* mask_group_of(const PaintItem& item) {
    return std::visit(core::Overloaded{
                          [](const auto* record) -> const core::SoftMaskGroup* { return record->mask_group.get(); },
                      },
                      item.record);
}

// Boxes that do not overlap give an x1 below x0 or a y1 below y0. Callers must test empty() before
// turning the differences into unsigned sizes, where a negative width would become a huge one.
PixelBox intersect(PixelBox a, PixelBox b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// An empty inner box counts as contained wherever it lies, since it has no pixels to cover.
bool contains(PixelBox outer, PixelBox inner) {
    return inner.empty() ||
           (outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1);
}

// PixelBox holds signed 32-bit coordinates while page sizes are unsigned, so the sizes are capped
// before the cast.
PixelBox page_box(const PageBuffer& page) {
    constexpr std::uint32_t most = std::numeric_limits<std::int32_t>::max();
    return {0, 0, std::int32_t(std::min(page.width, most)), std::int32_t(std::min(page.height, most))};
}

// The pixels a box in page space touches, widened by `margin` pixels on
// every side and cut to the page.
PixelBox pixel_box(const core::BoundingBox& box, double margin, const PageGeometry& geometry,
                   const PageBuffer& page) {
    const double x0 = pixel_x(geometry, box.x_min) - margin;
    const double x1 = pixel_x(geometry, box.x_max) + margin;
    const double y0 = pixel_y(geometry, box.y_max) - margin;
    const double y1 = pixel_y(geometry, box.y_min) + margin;
    // Written as a negated test so that NaN, which fails every comparison, also ends here;
    // converting NaN to an integer below would be undefined.
    if (!(x0 <= x1 && y0 <= y1))
        return {};
    const double width = double(page.width);
    const double height = double(page.height);
    // Rounding goes outwards, so a pixel touched in part is included: with a margin of 2, edges at
    // 10.3 and 20.1 become 8 and 23. Clamping comes before the cast, which brings infinite or very
    // large coordinates into integer range.
    return PixelBox{std::int32_t(std::clamp(std::floor(x0), 0.0, width)),
                    std::int32_t(std::clamp(std::floor(y0), 0.0, height)),
                    std::int32_t(std::clamp(std::ceil(x1), 0.0, width)),
                    std::int32_t(std::clamp(std::ceil(y1), 0.0, height))};
}

// The box of a path's points through its CTM, with what a stroke adds.
std::optional<PixelBox> path_reach(const core::PaintPath& path, const PageGeometry& geometry, const PageBuffer& page) {
    // Stays unset when the path has no points; record_reach then takes the whole page.
    std::optional<core::BoundingBox> box;
    const auto add = [&](double x, double y) {
        const core::Point p = core::transform_point(path.ctm, x, y);
        if (!box)
            box = core::BoundingBox{p.x, p.y, p.x, p.y};
        box->x_min = std::min(box->x_min, p.x);
        box->y_min = std::min(box->y_min, p.y);
        box->x_max = std::max(box->x_max, p.x);
        box->y_max = std::max(box->y_max, p.y);
    };
    for (const core::PathSegment& segment : path.segments) {
        if (const auto* move = std::get_if<core::MoveTo>(&segment.value)) {
            add(move->x, move->y);
        } else if (const auto* line = std::get_if<core::LineTo>(&segment.value)) {
            add(line->x, line->y);
        } else if (const auto* curve = std::get_if<core::CurveTo>(&segment.value)) {
            // The control points stand in for the curve itself: a cubic lies within the convex
            // hull of its four points, so their box encloses it without any flattening.
            add(curve->c1x, curve->c1y);
            add(curve->c2x, curve->c2y);
            add(curve->ex, curve->ey);
        }
    }
    if (!box)
        return std::nullopt;
    double margin = 2;
    if (path.stroke) {
        // A miter join reaches out by up to half the miter limit times the
        // line width; caps and round joins by half the width.
        const double k = geometry.scale * std::sqrt(std::fabs(path.ctm.a * path.ctm.d - path.ctm.b * path.ctm.c));
        // A miter limit below 1 is raised to 1 so that caps and round joins stay covered. With
        // limit 10, width 2 and k = 1.5 the reach is 30 pixels, which makes the margin 32.
        const double reach = std::max(1.0, double(path.stroke->miter_limit)) * double(path.stroke->line_width) * k;
        // An infinite or NaN reach gives no usable margin, so the whole page is taken: a box that
        // is too large costs only work.
        if (!std::isfinite(reach))
            return page_box(page);
        margin += std::max(reach, 1.0);
    }
    return pixel_box(*box, margin, geometry, page);
}

// The box of a shape's points, widened by its line width.
PixelBox shape_reach(const core::PositionedShape& shape, const PageGeometry& geometry, const PageBuffer& page) {
    std::optional<core::BoundingBox> box;
    if (const auto* line = std::get_if<core::LineShape>(&shape.kind.value)) {
        box = core::BoundingBox{std::min(line->x1, line->x2), std::min(line->y1, line->y2),
                                std::max(line->x1, line->x2), std::max(line->y1, line->y2)};
    } else if (const auto* rect = std::get_if<core::RectShape>(&shape.kind.value)) {
        box = core::BoundingBox{std::min(rect->x, rect->x + rect->width), std::min(rect->y, rect->y + rect->height),
                                std::max(rect->x, rect->x + rect->width), std::max(rect->y, rect->y + rect->height)};
    } else if (const auto* polygon = std::get_if<core::PolygonShape>(&shape.kind.value)) {
        box = points_box(polygon->subpaths, nullptr);
    }
    // Shape coordinates are already in page space, so only the page scale applies to the line
    // width, with no CTM as for paths.
    const double stroke = shape.line_width * geometry.scale;
    // A shape kind without a box here, a polygon without points and a line width that is not
    // finite all fall back to the whole page.
    if (!box || !std::isfinite(stroke))
        return page_box(page);
    return pixel_box(*box, std::max(stroke, 1.0) + 2, geometry, page);
}

// The page pixels drawing the record can change.
PixelBox record_reach(const PaintItem& item, const PageGeometry& geometry, const PageBuffer& page) {
    // The box must enclose all that drawing the record changes: draw_masked saves and fades only
    // these pixels, so a change outside it would stay on the page unmasked. Where the extent is
    // not worked out, as for shadings and stroked patterns, the answer is the whole page.
    const PixelBox whole = page_box(page);
    return std::visit(
        core::Overloaded{
            [&](const core::ImagePlacement* placement) { return pixel_box(placement->bbox, 2, geometry, page); },
            [&](const core::PositionedShape* shape) { return shape_reach(*shape, geometry, page); },
            [&](const core::PaintPath* path) { return path_reach(*path, geometry, page).value_or(whole); },
            [&](const core::PaintShading*) { return whole; },
            [&](const core::PaintPattern* pattern) {
                if (pattern->stroke_area)
                    return whole;
                const std::optional<core::BoundingBox> box =
                    points_box(pattern->fill_subpaths, &pattern->ctm_at_paint);
                return box ? pixel_box(*box, 2, geometry, page) : whole;
            },
            [&](const core::RawSpan* run) {
                // Glyphs may stand out of the run's box by up to about a size.
                const double size = std::fabs(run->font_size.value_or(0)) * geometry.scale;
                // The margin is the font size in pixels plus 2, so a size of 12 at scale 2 widens
                // the box by 26. A missing size counts as 0, and one that is not finite leaves the
                // plain margin of 2.
                return pixel_box(run->bbox, std::isfinite(size) ? size + 2 : 2, geometry, page);
            },
        },
        item.record);
}

std::uint8_t luminosity(core::Color color) {
    // The weights sum to 256, so the shift divides by their total and 128 rounds to nearest. White
    // gives 65408 >> 8 = 255, black gives 0 and pure red gives 77, so no result overflows the
    // byte.
    return std::uint8_t((77u * color.r + 151u * color.g + 28u * color.b + 128u) >> 8);
}

// The opacity outside the group's box.
std::uint8_t outside_opacity(const core::SoftMaskGroup& mask) {
    // Nothing is painted outside the box, so an alpha mask hides everything there, while a
    // luminosity mask shows its backdrop: a white one gives 255 and leaves the record fully
    // visible.
    return mask.subtype == core::SoftMaskSubtype::Alpha ? 0 : luminosity(mask.backdrop);
}

// The group's records, in painting order.
std::vector<PaintItem> group_items(const core::PatternCell& paint) {
    // The items point into `paint`, which must outlive them and stay unchanged while they are in
    // use.
    std::vector<PaintItem> items;
    items.reserve(paint.image_placements.size() + paint.paths.size() + paint.shadings.size() +
                  paint.patterns.size() + paint.text_runs.size());
    for (const core::ImagePlacement& placement : paint.image_placements)
        items.push_back(PaintItem{placement.z_index, &placement});
    for (const core::PaintPath& path : paint.paths)
        items.push_back(PaintItem{path.z_index, &path});
    for (const core::PaintShading& shading : paint.shadings)
        items.push_back(PaintItem{shading.z_index, &shading});
    for (const core::PaintPattern& pattern : paint.patterns)
        items.push_back(PaintItem{pattern.z_index, &pattern});
    for (const core::RawSpan& run : paint.text_runs)
        items.push_back(PaintItem{run.z_index, &run});
    // The sort has to be stable: records with equal z_index keep the order of the loops above,
    // with images first, then paths, shadings, patterns and text.
    std::stable_sort(items.begin(), items.end(),
                     [](const PaintItem& a, const PaintItem& b) { return a.z_index < b.z_index; });
    return items;
}

// Draws the group's records into a buffer of the region's size, whose
// pixels start as `fill`.
std::vector<std::uint8_t> draw_group(const core::PatternCell& paint, std::span<const PaintItem> items, PixelBox region,
                                     std::uint8_t fill_r, std::uint8_t fill_g, std::uint8_t fill_b,
                                     RecordTarget& outer) {
    const std::uint32_t width = std::uint32_t(region.x1 - region.x0);
    const std::uint32_t height = std::uint32_t(region.y1 - region.y0);
    std::vector<std::uint8_t> pixels(std::uint64_t(width) * height * 3);
    for (std::uint64_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = fill_r;
        pixels[i + 1] = fill_g;
        pixels[i + 2] = fill_b;
    }
    PageBuffer buffer{pixels, width, height};
    const double scale = outer.geometry.scale;
    // Moves the origin so that the region's top-left pixel becomes pixel (0, 0) of the buffer
    // while the scale stays the page's. A region starting at x0 = 100 with scale 2 shifts the
    // origin 50 page units to the right; y is subtracted because page space has y up.
    const PageGeometry geometry{outer.geometry.origin_x + double(region.x0) / scale,
                                outer.geometry.page_top - double(region.y0) / scale, scale};
    ImageDecodeCache decode_cache;
    GlyphBitmapCache bitmaps;
    TextTarget text{buffer, geometry, outer.fonts, bitmaps};
    TextClipScope clip_scope(outer.fonts, bitmaps, geometry, width, height);
    TextClipPlanes text_clips;
    GroupMaskPlanes mask_planes;
    // Images come from the group's own list, which its placements index. The budget is the outer
    // one, so work inside masks counts against the same total, and the depth grows by one so that
    // draw_masked can stop groups that nest too deeply.
    RecordTarget target{buffer,     geometry, paint.images, outer.budget, outer.fonts, decode_cache,
                        text,       text_clips, mask_planes, outer.mask_depth + 1};
    for (const PaintItem& item : items)
        draw_record(item, target);
    return pixels;
}

// The group's opacity over `region`, a box of the page inside its box.
PageMask group_plane(const core::SoftMaskGroup& mask, PixelBox region, RecordTarget& target) {
    // Filled with the outside opacity from the start, so a group with nothing to paint acts the
    // same inside its box as outside it. The plane's left and top place it on the page for
    // fade_box.
    PageMask plane{std::vector<std::uint8_t>(std::uint64_t(region.x1 - region.x0) * std::uint64_t(region.y1 - region.y0),
                                             outside_opacity(mask)),
                   std::uint32_t(region.x1 - region.x0), std::uint32_t(region.y1 - region.y0), region.x0, region.y0};
    if (!mask.paint)
        return plane;
    const std::vector<PaintItem> items = group_items(*mask.paint);
    if (mask.subtype == core::SoftMaskSubtype::Luminosity) {
        const core::Color c = mask.backdrop;
        // The buffer starts as the backdrop colour, so pixels the group leaves unpainted get the
        // same opacity as the area outside its box.
        const std::vector<std::uint8_t> drawn = draw_group(*mask.paint, items, region, c.r, c.g, c.b, target);
        for (std::uint64_t p = 0; p < plane.bytes.size(); ++p)
            plane.bytes[p] = luminosity(core::Color{drawn[p * 3], drawn[p * 3 + 1], drawn[p * 3 + 2]});
        return plane;
    }
    // Drawn over white and over black, a pixel of opacity a reads
    // c·a + 255·(1 − a) and c·a: their difference gives a.
    const std::vector<std::uint8_t> on_white = draw_group(*mask.paint, items, region, 255, 255, 255, target);
    const std::vector<std::uint8_t> on_black = draw_group(*mask.paint, items, region, 0, 0, 0, target);
    for (std::uint64_t p = 0; p < plane.bytes.size(); ++p) {
        // Sums 255 minus the difference over the three channels, then takes the rounded mean. Red
        // at opacity 128 reads 255, 127, 127 on white and 128, 0, 0 on black: each difference is
        // 127, the sum is 384 and (384 + 1) / 3 = 128. The clamp holds blend modes that do not
        // follow the formula within a byte.
        int alpha = 0;
        for (int channel = 0; channel < 3; ++channel)
            alpha += 255 - std::clamp(int(on_white[p * 3 + channel]) - int(on_black[p * 3 + channel]), 0, 255);
        plane.bytes[p] = std::uint8_t((alpha + 1) / 3);
    }
    return plane;
}

// A plane of the mask that covers `needed`, from the kept ones or drawn;
// null when the budget cannot pay for drawing one.
const PageMask* plane_covering(const core::SoftMaskGroup& mask, PixelBox needed, PixelBox group_box,
                               RecordTarget& target) {
    // The list runs from most to least recently used and holds at most one plane per mask. The
    // returned pointer refers into it, so it is good only until the next call for the same target.
    // Groups drawn on the way use a list of their own and do not disturb this one.
    std::vector<GroupMaskPlane>& planes = target.mask_planes.planes();
    bool seen = false;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        if (planes[i].mask != &mask)
            continue;
        seen = true;
        const PageMask& plane = planes[i].plane;
        const PixelBox covered{plane.left, plane.top, plane.left + std::int32_t(plane.width),
                               plane.top + std::int32_t(plane.height)};
        if (contains(covered, needed)) {
            // Rotating this range moves plane i to the front and shifts the ones before it back by
            // one, keeping their order.
            std::rotate(planes.begin(), planes.begin() + std::ptrdiff_t(i), planes.begin() + std::ptrdiff_t(i) + 1);
            return &planes.front().plane;
        }
        // The kept plane is too small. It is dropped before its replacement is drawn, which keeps
        // the mask from being listed twice.
        planes.erase(planes.begin() + std::ptrdiff_t(i));
        break;
    }
    // A mask met again is drawn over all of its box, so the records after
    // it find their part drawn.
    const PixelBox region = seen ? group_box : needed;
    const std::uint64_t pixels = std::uint64_t(region.x1 - region.x0) * std::uint64_t(region.y1 - region.y0);
    // An alpha mask draws its group twice, over white and over black, so it costs double. The
    // charge covers the plane itself; the group's records are charged again as they are drawn.
    const std::uint64_t draws = mask.subtype == core::SoftMaskSubtype::Alpha ? 2 : 1;
    if (!target.budget.charge(draws * pixels * work_per_pixel + work_per_piece))
        return nullptr;
    GroupMaskPlane made{&mask, group_plane(mask, region, target), seen};
    // Room is made before inserting, by dropping the plane at the back, the one unused for
    // longest.
    if (planes.size() >= limits::kept_soft_mask_planes)
        planes.pop_back();
    planes.insert(planes.begin(), std::move(made));
    return &planes.front().plane;
}

// Fades the box toward the saved pixels by the plane, and by `outside`
// where the plane does not reach.
void fade_box(PageBuffer& page, PixelBox box, std::span<const std::uint8_t> saved, const PageMask* plane,
              std::uint8_t outside) {
    // `saved` is packed by the box's width, not the page's: in a box 5 pixels wide starting at
    // (10, 20), pixel (12, 21) lies at (1 × 5 + 2) × 3 = 21.
    const std::uint64_t box_width = std::uint64_t(box.x1 - box.x0);
    for (std::int64_t y = box.y0; y < box.y1; ++y) {
        for (std::int64_t x = box.x0; x < box.x1; ++x) {
            std::uint8_t m = outside;
            if (plane && x >= plane->left && y >= plane->top && x < plane->left + std::int64_t(plane->width) &&
                y < plane->top + std::int64_t(plane->height))
                m = plane->bytes[std::uint64_t(y - plane->top) * plane->width + std::uint64_t(x - plane->left)];
            // Full opacity keeps the pixel as drawn, so there is nothing to mix.
            if (m == 255)
                continue;
            const std::uint64_t saved_offset = (std::uint64_t(y - box.y0) * box_width + std::uint64_t(x - box.x0)) * 3;
            std::uint8_t* pixel = pixel_at(page, x, y);
            if (!pixel || saved_offset + 2 >= saved.size())
                continue;
            const std::uint8_t* before = saved.data() + saved_offset;
            // Opacity 0 copies the saved bytes back exactly; values in between mix the saved and
            // the drawn pixel.
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = m == 0 ? before[channel] : mix_channel(before[channel], pixel[channel], m);
        }
    }
}

// Works in a fixed order: get the plane, save the reach, draw, fade. The copy has to be taken
// before drawing, since it is what the fade returns to. When the nesting limit is reached or a
// charge for the mask is refused, the record is left out, as drawing it without its mask would
// show what the mask hides.
void draw_masked(const PaintItem& item, const core::SoftMaskGroup& mask, RecordTarget& target) {
    if (target.mask_depth >= limits::max_soft_mask_nesting)
        return;
    const PixelBox reach = record_reach(item, target.geometry, target.page);
    const PixelBox group_box = intersect(pixel_box(mask.bbox, 1, target.geometry, target.page), page_box(target.page));
    const std::uint8_t outside = outside_opacity(mask);
    const PixelBox needed = intersect(reach, group_box);
    // With outside opacity 0, a record that misses the group's box would be faded away completely,
    // so it is skipped. With a higher one it is still drawn, and the null plane makes `outside`
    // apply to all of its pixels.
    if (reach.empty() || (outside == 0 && needed.empty()))
        return;
    const PageMask* plane = nullptr;
    if (!needed.empty()) {
        plane = plane_covering(mask, needed, group_box, target);
        if (!plane)
            return;
    }
    const std::uint64_t reach_pixels = std::uint64_t(reach.x1 - reach.x0) * std::uint64_t(reach.y1 - reach.y0);
    // Pays for saving and fading the box; draw_unmasked charges for the drawing itself. If that
    // later charge is refused, the page still equals the copy and the fade has nothing to change.
    if (!target.budget.charge(reach_pixels * work_per_pixel))
        return;
    const std::vector<std::uint8_t> saved = save_box(target.page, reach);
    draw_unmasked(item, target);
    fade_box(target.page, reach, saved, plane, outside);
}

}  // namespace

// Also called by draw_group for the records inside a mask, so whatever holds for a page record,
// masks of its own included, holds for those too.
void draw_record(const PaintItem& item, RecordTarget& target) {
    const core::SoftMaskGroup* mask = mask_group_of(item);
    if (!mask) {
        draw_unmasked(item, target);
        return;
    }
    draw_masked(item, *mask, target);
}

}  // namespace zarn::render

#include "render/src/lib.h"

#include "core/src/format.h"
#include "core/src/values.h"
#include "render/src/compositor.h"
#include "render/src/clip.h"
#include "render/src/convert.h"
#include "render/src/image_decode.h"
#include "render/src/image_drawing.h"
#include "render/src/limits.h"
#include "render/src/page_geometry.h"
#include "render/src/paint_budget.h"
#include "render/src/paint_list.h"
#include "render/src/path_paint.h"
#include "render/src/pattern.h"
#include "render/src/shading.h"
#include "render/src/shape_drawing.h"
#include "render/src/snap_setting.h"
#include "render/src/span_merge.h"
#include "render/src/stroke_area.h"
#include "render/src/text_clip.h"
#include "render/src/text_drawing.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zarn::render {

namespace {

// The drawn pixels turned by a quarter, half or three-quarter turn
// clockwise; any other rotation leaves them as drawn.
RenderedPage rotated(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                     std::uint16_t rotation) {
    if (rotation != 90 && rotation != 180 && rotation != 270)
        return RenderedPage{std::move(pixels), width, height};
    const bool swaps = rotation != 180;
    const std::uint32_t out_width = swaps ? height : width;
    const std::uint32_t out_height = swaps ? width : height;
    std::vector<std::uint8_t> out(pixels.size(), 255);
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            std::uint64_t tx = 0;
            std::uint64_t ty = 0;
            if (rotation == 90) {
                tx = height - 1 - y;
                ty = x;
            } else if (rotation == 180) {
                tx = width - 1 - x;
                ty = height - 1 - y;
            } else {
                tx = y;
                ty = width - 1 - x;
            }
            const std::uint8_t* from = pixels.data() + (y * width + x) * 3;
            std::uint8_t* to = out.data() + (ty * out_width + tx) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return RenderedPage{std::move(out), out_width, out_height};
}

// Page pixels of a box in page space.
std::uint64_t box_pixels(const core::BoundingBox& box, const PageGeometry& geometry, const PageBuffer& page) {
    return covered_pixels(pixel_x(geometry, box.x_min), pixel_y(geometry, box.y_max), pixel_x(geometry, box.x_max),
                          pixel_y(geometry, box.y_min), page.width, page.height);
}

// Page pixels of the box of points in page space; the whole page for none.
std::uint64_t points_pixels(std::span<const core::Subpath> subpaths, const core::Transform* to_page,
                            const PageGeometry& geometry, const PageBuffer& page) {
    bool any = false;
    core::BoundingBox box;
    for (const core::Subpath& subpath : subpaths) {
        for (core::Point point : subpath) {
            if (to_page)
                point = core::transform_point(*to_page, point.x, point.y);
            if (!any) {
                box = {point.x, point.y, point.x, point.y};
                any = true;
            }
            box.x_min = std::min(box.x_min, point.x);
            box.y_min = std::min(box.y_min, point.y);
            box.x_max = std::max(box.x_max, point.x);
            box.y_max = std::max(box.y_max, point.y);
        }
    }
    return any ? box_pixels(box, geometry, page) : std::uint64_t(page.width) * page.height;
}

// What a shading costs: the pixels of its smallest clip's box, or the page.
std::uint64_t shading_work(const core::PaintShading& shading, const PageGeometry& geometry, const PageBuffer& page) {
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
        pixels = box_pixels({std::min(rect->x, rect->x + rect->width), std::min(rect->y, rect->y + rect->height),
                             std::max(rect->x, rect->x + rect->width), std::max(rect->y, rect->y + rect->height)},
                            geometry, page);
    } else if (const auto* polygon = std::get_if<core::PolygonShape>(&shape.kind.value)) {
        pixels = points_pixels(polygon->subpaths, nullptr, geometry, page);
    }
    const double sides = double(page.width) + double(page.height);
    const double band = std::clamp(shape.line_width * geometry.scale, 1.0, sides);
    return pixels + std::uint64_t(band * sides) * work_per_pixel + work_per_piece;
}

// What an image placement costs: the page pixels it covers and the samples
// it is resampled from.
std::uint64_t image_work(const core::ImagePlacement& placement, std::span<const core::ImageAsset> images,
                         const PageGeometry& geometry, const PageBuffer& page) {
    std::uint64_t samples = 0;
    if (placement.asset_index < images.size())
        samples = std::uint64_t(images[placement.asset_index].width) * images[placement.asset_index].height;
    return box_pixels(placement.bbox, geometry, page) + samples;
}

// The blend mode the record paints with.
core::BlendMode blend_mode_of(const PaintItem& item) {
    return std::visit([](const auto* record) { return record->blend_mode; }, item.record);
}

}  // namespace

core::Result<RenderedPage> render_page(const core::Document& document, std::uint64_t page_index, std::uint32_t dpi,
                                       FontCache& font_cache, bool snap, PaintBudget* shared_budget) {
    const SnapScope snap_scope(snap);
    if (!document.presentation)
        return core::Error("document has no presentation data for rendering");
    const core::Presentation& presentation = *document.presentation;
    if (page_index >= presentation.pages.size())
        return core::Error(core::format("page index {} out of range", page_index));
    const core::PageDef& page_def = presentation.pages[page_index];

    const double scale = double(dpi) / 72.0;
    const std::uint32_t width = round_to_u32(page_def.width * scale);
    const std::uint32_t height = round_to_u32(page_def.height * scale);
    if (width == 0 || height == 0)
        return core::Error("page has zero dimensions");
    if (width > limits::max_page_pixels || height > limits::max_page_pixels)
        return core::Error(
            core::format("page dimensions {}x{} exceed limit {}", width, height, limits::max_page_pixels));

    std::vector<std::uint8_t> pixels(std::uint64_t(width) * height * 3, 255);
    PageBuffer page{pixels, width, height};
    const PageGeometry geometry{page_def.origin_x, page_def.origin_y + page_def.height, scale};

    // Records carry the index of their page in the source; with a page
    // selection that differs from the page's position in the list.
    const std::uint64_t source_index = page_def.index;
    const std::vector<core::RawSpan> text_runs = merge_raw_spans(presentation.raw_spans, source_index);
    const std::vector<PaintItem> items =
        build_paint_list(presentation, source_index, text_runs, path_items_from_environment());
    ImageDecodeCache decode_cache;
    GlyphBitmapCache glyph_bitmaps;
    TextTarget text{page, geometry, font_cache, glyph_bitmaps};
    TextClipScope text_clip_scope(font_cache, glyph_bitmaps, geometry, width, height);
    TextClipPlanes text_clips;
    PaintBudget page_budget = page_paint_budget(width, height);
    PaintBudget& budget = shared_budget ? *shared_budget : page_budget;
    const std::uint64_t left_out_before = budget.left_out;
    for (const PaintItem& item : items) {
        page.blend = blend_mode_of(item);
        std::visit(core::Overloaded{
                       [&](const core::ImagePlacement* placement) {
                           if (budget.charge(image_work(*placement, document.images, geometry, page)))
                               draw_image_placement(page, *placement, document.images, geometry, decode_cache);
                       },
                       [&](const core::PositionedShape* shape) {
                           if (budget.charge(shape_work(*shape, geometry, page)))
                               draw_positioned_shape(page, *shape, geometry);
                       },
                       [&](const core::PaintPath* path) { draw_paint_path(page, *path, geometry, budget); },
                       [&](const core::PaintShading* shading) {
                           if (!budget.charge(shading_work(*shading, geometry, page)))
                               return;
                           if (shading->stroke_area)
                               draw_shading_in_stroke(page, *shading, geometry, budget);
                           else
                               draw_shading(page, *shading, geometry);
                       },
                       [&](const core::PaintPattern* pattern) {
                           if (budget.charge(points_pixels(pattern->fill_subpaths, &pattern->ctm_at_paint, geometry,
                                                           page)))
                               fill_pattern(page, *pattern, geometry, budget, &font_cache);
                       },
                       [&](const core::RawSpan* run) {
                           // The text layer of a scanned page is painted
                           // invisibly: it is there to be read, not seen.
                           if (!run->is_invisible && budget.charge(box_pixels(run->bbox, geometry, page))) {
                               text.clip = text_clips.plane_for(run->clip, geometry, width, height);
                               draw_text_run(*run, text);
                           }
                       },
                   },
                   item.record);
    }
    RenderedPage rendered = rotated(std::move(pixels), width, height, page_def.rotation);
    if (const std::uint64_t left_out = budget.left_out - left_out_before; left_out > 0)
        rendered.warnings.push_back(core::format(
            "drawing stopped at the page's work limit: {} of {} paint operations left out", left_out, items.size()));
    // Text that no font could draw is otherwise silent: boxes or gaps.
    for (std::string& warning : undrawn_glyph_warnings(text.undrawn))
        rendered.warnings.push_back(std::move(warning));
    return rendered;
}

}  // namespace zarn::render

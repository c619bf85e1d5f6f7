/*
 * Draws one page of a document into an RGB pixel buffer and turns the finished picture by the
 * page's rotation. The page size and dpi fix the buffer's dimensions and the page-to-pixel
 * mapping; the page's records then become one list sorted by z index, which is drawn front to back
 * of the list into the same buffer. The records share one target, so caches, clip planes and the
 * paint budget carry over from one to the next. Rotation comes last, and operations left out or
 * glyphs not drawn end up as warnings on the result.
 */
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
#include "render/src/record_drawing.h"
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
    // Rotation 0 takes this path too, handing the buffer on without a copy.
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
            // For a picture 3 wide and 2 high, a turn of 90 sends the top left pixel (0, 0) to (1,
            // 0), the top right of the 2 by 3 result; a turn of 270 sends it to (0, 2), the bottom
            // left.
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

    // A point is 1/72 inch: a page 612 points wide at 150 dpi comes out 1275 pixels wide.
    const double scale = double(dpi) / 72.0;
    const std::uint32_t width = round_to_u32(page_def.width * scale);
    const std::uint32_t height = round_to_u32(page_def.height * scale);
    if (width == 0 || height == 0)
        return core::Error("page has zero dimensions");
    // Both sides are checked before the buffer is allocated, so an oversized page costs no memory.
    if (width > limits::max_page_pixels || height > limits::max_page_pixels)
        return core::Error(
            core::format("page dimensions {}x{} exceed limit {}", width, height, limits::max_page_pixels));

    // Every byte starts at 255, so whatever no record paints stays white.
    std::vector<std::uint8_t> pixels(std::uint64_t(width) * height * 3, 255);
    PageBuffer page{pixels, width, height};
    const PageGeometry geometry{page_def.origin_x, page_def.origin_y + page_def.height, scale};

    // Records carry the index of their page in the source; with a page
    // selection that differs from the page's position in the list.
    const std::uint64_t source_index = page_def.index;
    // The paint list points into these runs, so they must stay alive and unchanged until the last
    // record is drawn.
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
    // A shared budget's count runs on across pages, so the page reports only the difference: 5
    // before and 8 after means 3 left out here.
    const std::uint64_t left_out_before = budget.left_out;
    GroupMaskPlanes mask_planes;
    RecordTarget target{page, geometry, document.images, budget, font_cache, decode_cache, text, text_clips,
                        mask_planes};
    for (const PaintItem& item : items)
        draw_record(item, target);
    // This moves the buffer away, so nothing may draw through the page after it.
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

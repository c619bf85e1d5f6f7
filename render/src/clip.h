// Clip paths and soft masks. Each list becomes one 8-bit plane: the clip
// plane (0 hidden, 255 visible) is the intersection of the clip paths,
// scan-converted at each row's centre without anti-aliasing; the soft-mask
// plane is the smallest opacity of the soft masks. A masked shape, paint
// path or image is drawn over a saved copy of its box, then faded back
// toward the copy by the soft-mask plane and restored outside the clip.
// Text is blended through the clip plane glyph by glyph instead.
//
// Planes are built only over the box a record can draw into, since nothing
// else of them is read: a page of thousands of clipped table cells costs
// the cells' area, not thousands of page-sized planes. Records whose box
// lies wholly inside rectangular clips (the page-wide clip most producers
// set first) are drawn straight, without a plane.
//
// A clip made by text is the union of its glyphs where a text clip scope
// (text_clip.h) is open, and the region of its subpaths elsewhere.
//
// Nothing here fails or reports: degenerate clips hide, degenerate soft
// masks give their backdrop opacity.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/page_geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::render {

// The page pixels [x0, x1) × [y0, y1).
struct PixelBox {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The box a masked shape saves and restores: the corners of what it draws
// (min_x, min_y, max_x, max_y in pixels) widened on every side by the
// stroke width in pixels (at least 1) plus one, and cut to the page.
PixelBox masking_box(double min_x, double min_y, double max_x, double max_y, double line_width, double scale,
                     std::uint32_t page_width, std::uint32_t page_height);

// The intersection of `clips` over `region` (a box on the page): 255 for
// the pixels inside every clip, 0 elsewhere; the plane's left and top are
// the region's corner. Absent when there are no clips or the region is
// empty. A clip without points hides everything.
std::optional<PageMask> build_clip_mask(std::span<const core::ClipPath> clips, const PageGeometry& geometry,
                                        PixelBox region);

// How much of a box a clip leaves visible.
enum class ClipCover : std::uint8_t { Whole, Nothing, Part };

// What the clips leave of `box`, with the plane to draw through when it is
// a part. Whole and Nothing come without a plane: from rectangle clips
// alone when every clip is an axis-parallel rectangle, otherwise from a
// plane found to be all visible or all hidden. An empty box is Nothing.
struct ClipPlan {
    ClipCover cover = ClipCover::Whole;
    std::optional<PageMask> plane = {};
};
ClipPlan plan_clip(const core::ClipPaths& clips, const PageGeometry& geometry, PixelBox box);

// Runs `draw` so that only what lies inside `clips` stays on the page.
// `box` must hold every page pixel `draw` can change: the pixels of the
// box the clips hide are put back afterwards, and nothing is drawn when
// the clips hide all of it.
template <class Draw>
void draw_clipped(PageBuffer& page, const core::ClipPaths& clips, const PageGeometry& geometry, PixelBox box,
                  Draw&& draw);

// The smallest opacity of `masks` at every pixel of `region`: each mask
// stretched over its bbox by nearest sample, its backdrop opacity outside
// the bbox (and everywhere when it has no samples). Samples missing from a
// short list take the backdrop opacity too. Absent when there are no masks
// or the region is empty.
std::optional<PageMask> build_soft_mask(std::span<const core::SoftMask> masks, const PageGeometry& geometry,
                                        PixelBox region);

// The page pixels of `box`, row by row, as apply_clip_mask reads them back.
// Pixels missing from a short buffer read as 0 and are never restored.
std::vector<std::uint8_t> save_box(const PageBuffer& page, PixelBox box);

// After a shape was drawn over `saved` (save_box of `box`): fades the box
// toward the saved pixels by the soft-mask plane, then restores every
// pixel the clip plane hides.
void apply_shape_masks(PageBuffer& page, PixelBox box, std::span<const std::uint8_t> saved,
                       const std::optional<PageMask>& clip, const std::optional<PageMask>& soft);

// The clip planes of text runs, which are blended through them glyph by
// glyph: each plane covers the part of the page the clips' bounds leave
// (pixels off it are hidden), and is kept for the following runs painted
// under the same clips, so a page of text under one clip builds one plane.
class TextClipPlanes {
public:
    // The plane for runs under `clips`, or null when there are none. Valid
    // until the next call.
    const PageMask* plane_for(const core::ClipPaths& clips, const PageGeometry& geometry, std::uint32_t page_width,
                              std::uint32_t page_height);

private:
    core::ClipPaths m_clips;
    PageMask m_plane;
    bool m_built = false;
};

template <class Draw>
void draw_clipped(PageBuffer& page, const core::ClipPaths& clips, const PageGeometry& geometry, PixelBox box,
                  Draw&& draw) {
    if (clips.empty()) {
        draw();
        return;
    }
    const ClipPlan plan = plan_clip(clips, geometry, box);
    if (plan.cover == ClipCover::Nothing)
        return;
    if (plan.cover == ClipCover::Whole) {
        draw();
        return;
    }
    const std::vector<std::uint8_t> saved = save_box(page, box);
    draw();
    apply_shape_masks(page, box, saved, plan.plane, std::nullopt);
}

}  // namespace zarn::render

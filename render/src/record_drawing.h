// Drawing one record of a page's paint list, and the soft masks set by the
// graphics state. A record under a soft-mask group is drawn over a saved
// copy of the pixels it can reach, then faded back toward that copy by the
// group's opacity plane: for Alpha groups the group drawn over white and
// over black gives its opacity, for Luminosity groups the luminosity of the
// group drawn over its backdrop colour. Outside the group's box the
// opacity is 0 (Alpha) or the backdrop's luminosity.
//
// A plane is built over the record's box on a mask's first use and over
// the whole of the group's box on the page when a later record under the
// same mask needs more; the planes of the last few masks are kept, so a
// page of text under one mask draws its group once or twice. The group's
// records are drawn by the page's own drawing, masks inside it included,
// at most limits::max_soft_mask_nesting deep (deeper masked records are
// left out); the group's drawing is charged to the page's budget.
#pragma once

#include "core/src/document/paint.h"
#include "core/src/document/presentation.h"
#include "render/src/clip.h"
#include "render/src/compositor.h"
#include "render/src/font_cache.h"
#include "render/src/glyph_bitmap_cache.h"
#include "render/src/image_decode.h"
#include "render/src/page_geometry.h"
#include "render/src/paint_budget.h"
#include "render/src/paint_list.h"
#include "render/src/text_drawing.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::render {

// A soft-mask group's opacity over a box of the page.
struct GroupMaskPlane {
    const core::SoftMaskGroup* mask = nullptr;
    PageMask plane;
    bool whole = false;  // covers all of the group's box on the page
};

// The planes of the masks drawn last, newest first.
class GroupMaskPlanes {
public:
    std::vector<GroupMaskPlane>& planes() { return m_planes; }

private:
    std::vector<GroupMaskPlane> m_planes;
};

// What drawing the records of one buffer shares: the page's caches for its
// images, glyphs, text clips and mask planes, and the budget.
struct RecordTarget {
    PageBuffer& page;
    const PageGeometry& geometry;
    std::span<const core::ImageAsset> images;  // what image placements index
    PaintBudget& budget;
    FontCache& fonts;
    ImageDecodeCache& decode_cache;
    TextTarget& text;
    TextClipPlanes& text_clips;
    GroupMaskPlanes& mask_planes;
    std::uint32_t mask_depth = 0;  // soft-mask groups drawn inside one another
};

// Draws one record into the target, through its soft mask when it has one.
void draw_record(const PaintItem& item, RecordTarget& target);

}  // namespace zarn::render

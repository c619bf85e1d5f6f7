// Tiling pattern fills. The pattern's cell (its paint in pattern space) is
// drawn once into a tile bitmap at about device resolution, through the
// pattern matrix and the page mapping, clipped to the cell's box, with the
// copies of the cell that overlap one step's window; the tile is drawn on
// white and on black so that its opacity is known. The painted area (the
// fill subpaths by their rule, anti-aliased by four sub-scanlines per row
// with exact horizontal coverage, or a stroke's outline) is then filled
// with the tile repeated, each pixel centre mapped back into pattern space
// and sampled from the tile, at the pattern's alpha, inside the clip.
//
// The cell's images and text are drawn into the tile by the page's image
// and text drawing, in the cell's painting order with its paths; text needs
// the page's fonts and is left out without them. An uncoloured pattern's
// cell is drawn in its cell colour (its image masks and text too); its
// shadings and images other than masks are left out. A cell smaller than about a pixel paints its average
// colour. A pattern without a cell, or whose mapping cannot be inverted,
// fills flat in its fallback colour (mid grey without one). The tile is
// at most limits::max_pattern_tile_side pixels a side (a finer cell is
// drawn coarser), copies of the cell at most limits::max_pattern_cell_copies
// a side, and nested patterns limits::max_pattern_nesting deep; the cell's
// drawing is charged to the page's budget.
//
// Never fails and reports nothing: alpha 0, no subpath of three points or
// no edge that is not flat draws nothing; the area is cut to the page.
#pragma once

#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/font_cache.h"
#include "render/src/page_geometry.h"
#include "render/src/paint_budget.h"

#include <cstdint>

namespace zarn::render {

void fill_pattern(PageBuffer& page, const core::PaintPattern& pattern, const PageGeometry& geometry,
                  PaintBudget& budget, FontCache* fonts = nullptr, std::uint32_t depth = 0);

}  // namespace zarn::render

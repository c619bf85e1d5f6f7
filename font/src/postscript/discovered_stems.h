// Vertical stems found in a glyph's own outline, for PostScript-flavoured
// glyphs whose programs declare few or none, and the assembly of a Type 1
// outline from what its charstring drew.
#pragma once

#include "font/src/types/glyph_outline.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::font {

struct StemDiscoveryParams {
    double min_width = 30;       // font units between the two edges
    double max_width = 180;
    double min_overlap = 50;     // shared vertical extent of the two edges
    double max_slope = 0.2;      // horizontal run allowed per unit of vertical run
    std::uint32_t max_stems = 8;
    double merge_tolerance = 1;  // stems closer than this in edge and width are one
};

// Pairs of near-vertical segments running in opposite directions at a stem's
// distance, as (left edge, width), leftmost first; candidates that repeat
// one just kept or one of `known` are dropped. Only the first
// limits::max_discovery_edges edges of a glyph are paired.
std::vector<StemHint> discover_stems(const std::vector<std::vector<OutlinePoint>>& contours,
                                     std::span<const StemHint> known, const StemDiscoveryParams& params);

// The outline of a Type 1 glyph: the contours unchanged, the stems cleaned
// of neighbouring repeats, the discovered vertical stems before the
// declared ones, and the box over every point (control points included).
GlyphOutline assemble_type1_outline(std::vector<std::vector<OutlinePoint>> contours, std::vector<StemHint> hstems,
                                    std::vector<StemHint> vstems);

}  // namespace zarn::font

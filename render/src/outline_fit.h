// Grid fitting of a glyph outline by the hints a PostScript-flavoured font
// carries: stems (pairs of edges that should keep whole-pixel widths) and
// blue zones (alignment zones for baseline, x-height, cap height and
// descenders). No point is moved by a rule of its own: the hints build a
// fitting table per axis, and every point is mapped through it.
#pragma once

#include "font/src/postscript/ps_hint_params.h"
#include "font/src/types/glyph_outline.h"

#include <span>
#include <vector>

namespace zarn::render {

// The stems of one glyph as the fitting takes them, viewed where they lie
// (normally a GlyphOutline's two lists). Either list may be empty: the
// text drawing fits the x axis alone by leaving hstems empty.
struct StemHints {
    std::span<const font::StemHint> hstems;  // positions on the y axis
    std::span<const font::StemHint> vstems;  // positions on the x axis
};

using Contours = std::vector<std::vector<font::OutlinePoint>>;

// The contours with every point mapped through the x table (vertical stems,
// StdVW) and the y table (blue zones, horizontal stems, StdHW) at `scale`
// pixels per outline unit. Same contours, same points, on_curve kept.
// Never fails: without hints or parameters (null), or with a scale that is
// not above 0, the result is a copy of the input.
Contours prepare_path(std::span<const std::vector<font::OutlinePoint>> contours, const StemHints* hints,
                      const font::PsHintParams* params, double scale);

}  // namespace zarn::render

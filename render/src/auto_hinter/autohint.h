// The auto-hinter's entry: moves the points of one glyph outline (font
// units) so that its horizontal features (baseline, x-height, cap height,
// stem edges) land on the pixel grid at the size it is about to be drawn
// at, and, on request, its vertical features too. It serves the glyphs
// that no hinting program of their own fits.
#pragma once

#include "font/src/types/glyph_outline.h"
#include "render/src/auto_hinter/metrics.h"
#include "render/src/auto_hinter/scratch.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::render {

// Whether x coordinates are hinted as well as y.
enum class XAxisHinting : std::uint8_t { Off, On };

struct AutoHintResult {
    // As many contours and points as the input, in its order, on_curve kept.
    std::vector<std::vector<font::OutlinePoint>> contours;
    // Font units: how far the smallest and the largest x of the outline
    // move; exactly 0 without x-axis hinting.
    double dx_min = 0;
    double dx_max = 0;
};

// The hinted outline at `scale` pixels per font unit. Input that cannot be
// hinted (no contours, a scale not above 0, 3 points or fewer, no edge)
// comes back unchanged. Uses the calling thread's scratch.
AutoHintResult autohint_with_scratch(std::span<const std::vector<font::OutlinePoint>> contours,
                                     const GlobalMetrics& metrics, XAxisHinting x_axis, double scale);

// The steps of the hinting, on a scratch emptied by the caller.
AutoHintResult autohint_glyph(std::span<const std::vector<font::OutlinePoint>> contours,
                              const GlobalMetrics& metrics, XAxisHinting x_axis, AutoHintScratch& scratch,
                              double scale);

// The x-axis fitting mode from ZARN_XAXIS_FIT_MODE, read at every call:
// Cascade only for exactly "cascade", Anchored otherwise.
FitMode x_axis_fit_mode();

// Whether the page's text path hints x, from ZARN_XAXIS_AUTOHINT, read at
// every call: "1" or "both" on; "stems" on when the outline has vertical
// stem hints; "nostems" on when it has none; anything else off.
XAxisHinting x_axis_autohint_setting(bool has_vertical_stems);

}  // namespace zarn::render

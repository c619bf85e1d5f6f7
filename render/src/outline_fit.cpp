#include "render/src/outline_fit.h"

#include "render/src/snap_zone.h"

#include <algorithm>
#include <cmath>

namespace zarn::render {

namespace {

// A stem within this fraction of the standard width (in pixels) takes the
// standard width, so that the stems of one font come out alike.
constexpr double standard_width_tolerance = 0.3;

// BlueScale is stated for an em of 1000 units. Below 1 / (2 × BlueScale)
// pixels per such em (about 12.6 with the default) an overshoot is too
// small to show, and the whole of a blue zone goes to its reference edge.
constexpr double units_per_em_for_blue_scale = 1000;

// The fitting tables of the calling thread, refilled for every outline.
struct FitScratch {
    HintTable x;
    HintTable y;
};

// A standard stem width in whole pixels, 0 when the font gives none.
double standard_width_px(const font::PsHintParams* params, double width, double scale) {
    if (!params || !(width > 0))
        return 0;
    const double px = scale * width;
    if (px < 1)
        return 1.0;
    return std::max(std::round(px), 1.0);
}

// Both edges of a zone shift with its reference edge, or, with overshoot
// suppression, both land on the reference edge itself.
void add_zone(HintTable& table, double a, double b, double reference, double scale, bool suppress_overshoot) {
    const double delta = (std::round(scale * reference) - scale * reference) / scale;
    if (suppress_overshoot) {
        const double snapped = reference + delta;
        table.push_back({a, snapped});
        table.push_back({b, snapped});
        return;
    }
    table.push_back({a, a + delta});
    table.push_back({b, b + delta});
}

void add_blue_zones(HintTable& table, const font::PsHintParams& params, double scale) {
    const bool suppress_overshoot =
        params.blue_scale > 0 && units_per_em_for_blue_scale * scale < 1 / (2 * params.blue_scale);
    // A bottom zone (below the baseline) aligns on its top edge, a top zone
    // on its bottom edge; the other blues are all bottom zones.
    for (const auto& [a, b] : params.blue_values)
        add_zone(table, a, b, a >= 0 ? a : b, scale, suppress_overshoot);
    for (const auto& [a, b] : params.other_blues)
        add_zone(table, a, b, b, scale, suppress_overshoot);
}

// The first edge goes to the nearest pixel; the second follows at a whole
// number of pixels above it, whichever way the stem was declared.
void add_stems(HintTable& table, std::span<const font::StemHint> stems, double standard_px, double standard_width,
               double scale) {
    for (const font::StemHint& stem : stems) {
        const double p = stem.position;
        const double w = stem.width;
        const double width_px = std::fabs(w) * scale;
        double fitted_width = 0;
        if (standard_px > 0 &&
            std::fabs(width_px - scale * standard_width) < standard_width_tolerance * scale * standard_width)
            fitted_width = standard_px;
        else
            fitted_width = width_px < 1 ? 1.0 : std::max(std::round(width_px), 1.0);
        const double q = std::round(scale * p);
        table.push_back({p, p + (q - scale * p) / scale});
        table.push_back({p + w, (p + w) + (q + fitted_width - scale * (p + w)) / scale});
    }
}

}  // namespace

Contours prepare_path(std::span<const std::vector<font::OutlinePoint>> contours, const StemHints* hints,
                      const font::PsHintParams* params, double scale) {
    Contours fitted(contours.begin(), contours.end());
    if (!(scale > 0))
        return fitted;

    thread_local FitScratch scratch;
    scratch.x.clear();
    scratch.y.clear();
    const double std_hw = params ? params->std_hw : 0;
    const double std_vw = params ? params->std_vw : 0;
    if (params)
        add_blue_zones(scratch.y, *params, scale);
    if (hints) {
        add_stems(scratch.y, hints->hstems, standard_width_px(params, std_hw, scale), std_hw, scale);
        add_stems(scratch.x, hints->vstems, standard_width_px(params, std_vw, scale), std_vw, scale);
    }
    finish_hint_table(scratch.x, scale);
    finish_hint_table(scratch.y, scale);
    if (scratch.x.empty() && scratch.y.empty())
        return fitted;

    for (std::vector<font::OutlinePoint>& contour : fitted) {
        for (font::OutlinePoint& point : contour) {
            point.x = snap_to_zone(scratch.x, point.x);
            point.y = snap_to_zone(scratch.y, point.y);
        }
    }
    return fitted;
}

}  // namespace zarn::render

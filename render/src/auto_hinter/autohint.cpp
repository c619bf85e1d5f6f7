/*
 * Builds a moved copy of one glyph outline while leaving the input untouched. Points are
 * classified per contour, grouped into segments and then edges on each axis, and the fitted edges
 * become snap tables through which the coordinates are mapped. The stages share one scratch and
 * must run in this order, since each reads what earlier ones left there. Outlines that can't be
 * hinted leave early as plain copies.
 */
#include "render/src/auto_hinter/autohint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zarn::render {

namespace {

using Contours = std::vector<std::vector<font::OutlinePoint>>;

AutoHintResult unchanged(std::span<const std::vector<font::OutlinePoint>> contours) {
    return {Contours(contours.begin(), contours.end()), 0, 0};
}

// getenv gives null for an unset variable, which strcmp must not receive; the match is exact and
// case-sensitive.
bool env_is(const char* value, const char* word) { return value && std::strcmp(value, word) == 0; }

}  // namespace

FitMode x_axis_fit_mode() {
    return env_is(std::getenv("ZARN_XAXIS_FIT_MODE"), "cascade") ? FitMode::Cascade : FitMode::Anchored;
}

XAxisHinting x_axis_autohint_setting(bool has_vertical_stems) {
    const char* value = std::getenv("ZARN_XAXIS_AUTOHINT");
    const bool on = env_is(value, "1") || env_is(value, "both") || (env_is(value, "stems") && has_vertical_stems) ||
                    (env_is(value, "nostems") && !has_vertical_stems);
    return on ? XAxisHinting::On : XAxisHinting::Off;
}

// Needs a scale above 0, because mark_crossbars divides by it; autohint_with_scratch checks this
// beforehand.
AutoHintResult autohint_glyph(std::span<const std::vector<font::OutlinePoint>> contours,
                              const GlobalMetrics& metrics, XAxisHinting x_axis, AutoHintScratch& scratch,
                              double scale) {
    // A coordinate that is not finite (from a damaged program) would break
    // the position orderings every step relies on, and an outline beyond
    // the point limit would get no segments anyway: both are drawn as they
    // are, before any of their points is copied into the scratch.
    std::size_t total = 0;
    for (const std::vector<font::OutlinePoint>& contour : contours) {
        total += contour.size();
        for (const font::OutlinePoint& p : contour)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return unchanged(contours);
    }
    // The limits apply to the sum over the contours: two contours of 2 points each go on, as 4 is
    // above 3.
    if (total <= 3 || total > max_hinted_points)
        return unchanged(contours);

    for (std::size_t c = 0; c < contours.size(); ++c) {
        if (scratch.points.size() < c + 1)
            scratch.points.emplace_back();
        classify_contour_into(contours[c], scratch.points[c]);
    }

    // The scratch list may be longer than this glyph's contour count, so the span stops at
    // contours.size().
    const std::span<const std::vector<HintPoint>> points(scratch.points.data(), contours.size());
    for (const std::uint8_t axis : {std::uint8_t(0), std::uint8_t(1)})
        detect_segments(points, axis, metrics.units_per_em, scratch.segments[axis]);
    // At scale 0.02, segments within 0.25 / 0.02 = 12.5 units merge, unless they run in opposite
    // directions.
    for (const std::uint8_t axis : {std::uint8_t(0), std::uint8_t(1)})
        detect_edges(scratch.segments[axis], axis, scratch.edges[axis], scale, scratch.edge_work);
    // Reads the links and segment edge indices that detect_edges has just set, so it can't move
    // above that loop.
    mark_crossbars(scratch.edges[0], scratch.segments[0], points, scale);
    if (scratch.edges[0].empty() && scratch.edges[1].empty())
        return unchanged(contours);

    const FitMode x_mode = x_axis_fit_mode();
    // Axis 0 drives y and always uses Cascade; the environment setting reaches only axis 1.
    fit_edges(scratch.edges[0], metrics, FitMode::Cascade, scale, scratch.fit_work);
    fit_edges(scratch.edges[1], metrics, x_mode, scale, scratch.fit_work);

    const bool hint_x = x_axis == XAxisHinting::On;
    build_snap_table(scratch.edges[0], scale, scratch.y_table);
    if (hint_x)
        build_snap_table(scratch.edges[1], scale, scratch.x_table);

    double x_min = std::numeric_limits<double>::infinity();
    double x_max = -std::numeric_limits<double>::infinity();
    AutoHintResult result;
    result.contours.reserve(contours.size());
    for (const std::vector<font::OutlinePoint>& contour : contours) {
        std::vector<font::OutlinePoint>& out = result.contours.emplace_back();
        out.reserve(contour.size());
        for (const font::OutlinePoint& p : contour) {
            x_min = std::min(x_min, p.x);
            x_max = std::max(x_max, p.x);
            const double x = hint_x ? snap_to_zone(scratch.x_table, p.x) : p.x;
            out.push_back({x, snap_to_zone(scratch.y_table, p.y), p.on_curve});
        }
    }
    // Measured from input extremes: if x_min 40 snaps to 50, dx_min is 10.
    if (hint_x) {
        result.dx_min = snap_to_zone(scratch.x_table, x_min) - x_min;
        result.dx_max = snap_to_zone(scratch.x_table, x_max) - x_max;
    }
    return result;
}

AutoHintResult autohint_with_scratch(std::span<const std::vector<font::OutlinePoint>> contours,
                                     const GlobalMetrics& metrics, XAxisHinting x_axis, double scale) {
    // Written as a negation so that a NaN scale is turned away too.
    if (contours.empty() || !(scale > 0))
        return unchanged(contours);
    return with_autohint_scratch([&](AutoHintScratch& scratch) {
        return autohint_glyph(contours, metrics, x_axis, scratch, scale);
    });
}

}  // namespace zarn::render

/*
 * Turns drawn contours into vertical stem hints and into a finished Type 1 outline. Discovery
 * collects steep segments as edges, pairs opposite ones, sorts the pairs, and only then drops
 * repeats, since the repeat test looks at the last kept stem alone. Assembly cleans the declared
 * stems first, because discovery has to leave out what they already cover, and gives the contours
 * away last, after the box and the discovery have read them.
 */
#include "font/src/postscript/discovered_stems.h"

#include "font/src/limits.h"
#include "font/src/types/saturating_cast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::font {

namespace {

struct Edge {
    double x = 0;
    double y_low = 0;
    double y_high = 0;
    int direction = 0;  // +1 upwards, -1 downwards
};

// Both differences must be strictly below the tolerance, so with a tolerance of 0 even two equal
// stems count as different.
bool same_stem(const StemHint& a, const StemHint& b, double tolerance) {
    return std::fabs(a.position - b.position) < tolerance && std::fabs(a.width - b.width) < tolerance;
}

// Drops each stem that repeats the one kept just before it.
std::vector<StemHint> without_repeats(std::vector<StemHint> stems, double tolerance) {
    std::vector<StemHint> kept;
    kept.reserve(stems.size());
    for (const StemHint& stem : stems) {
        // The comparison is with the last stem kept, not the last one seen: at equal widths and a
        // tolerance of 1, positions 10, 10.6 and 11.2 leave 10 and 11.2.
        if (kept.empty() || !same_stem(stem, kept.back(), tolerance))
            kept.push_back(stem);
    }
    return kept;
}

std::int16_t box_value(double value) { return saturating_cast<std::int16_t>(value); }

}  // namespace

std::vector<StemHint> discover_stems(const std::vector<std::vector<OutlinePoint>>& contours,
                                     std::span<const StemHint> known, const StemDiscoveryParams& params) {
    std::vector<Edge> edges;
    for (const auto& contour : contours) {
        if (contour.size() < 2)
            continue;
        // The cap bounds the pairing below, whose cost grows with the square of the edge count.
        for (std::size_t i = 0; i < contour.size() && edges.size() < limits::max_discovery_edges; ++i) {
            const OutlinePoint& a = contour[i];
            // The modulo joins the last point back to the first, so the closing segment counts as
            // well.
            const OutlinePoint& b = contour[(i + 1) % contour.size()];
            const double dy = b.y - a.y;
            const double dx = b.x - a.x;
            // The negated tests also drop NaN coordinates. With a slope limit of 0.2, a segment
            // rising 100 units may lean by at most 20.
            if (!(std::fabs(dy) >= 1) || !(std::fabs(dx) <= params.max_slope * std::fabs(dy)))
                continue;
            edges.push_back({(a.x + b.x) / 2, std::min(a.y, b.y), std::max(a.y, b.y), dy > 0 ? 1 : -1});
        }
    }
    std::vector<StemHint> candidates;
    if (edges.size() < 2)
        return candidates;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge& a = edges[i];
            const Edge& b = edges[j];
            if (a.direction == b.direction)
                continue;
            const double distance = std::fabs(a.x - b.x);
            if (!(distance >= params.min_width && distance <= params.max_width))
                continue;
            // Negative when the edges share no height. Edges spanning 0 to 100 and 60 to 200 share
            // 40, too little for the default minimum of 50.
            const double overlap = std::min(a.y_high, b.y_high) - std::max(a.y_low, b.y_low);
            if (!(overlap >= params.min_overlap))
                continue;
            candidates.push_back({std::min(a.x, b.x), distance});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const StemHint& a, const StemHint& b) {
        return a.position != b.position ? a.position < b.position : a.width < b.width;
    });
    candidates = without_repeats(std::move(candidates), params.merge_tolerance);
    std::erase_if(candidates, [&](const StemHint& candidate) {
        return std::any_of(known.begin(), known.end(),
                           [&](const StemHint& stem) { return same_stem(candidate, stem, params.merge_tolerance); });
    });
    // After the sort this keeps the leftmost stems.
    if (candidates.size() > params.max_stems)
        candidates.resize(params.max_stems);
    return candidates;
}

GlyphOutline assemble_type1_outline(std::vector<std::vector<OutlinePoint>> contours, std::vector<StemHint> hstems,
                                    std::vector<StemHint> vstems) {
    GlyphOutline outline;
    // The box starts inside out, so the first point sets all four sides, and without points x_min
    // stays above x_max, which selects the inverted box below.
    double x_min = std::numeric_limits<double>::infinity();
    double y_min = x_min;
    double x_max = -x_min;
    double y_max = -x_min;
    for (const auto& contour : contours) {
        for (const OutlinePoint& point : contour) {
            x_min = std::min(x_min, point.x);
            y_min = std::min(y_min, point.y);
            x_max = std::max(x_max, point.x);
            y_max = std::max(y_max, point.y);
        }
    }
    outline.bbox = x_min <= x_max ? GlyphBox{box_value(x_min), box_value(y_min), box_value(x_max), box_value(y_max)}
                                  : GlyphBox{32767, 32767, -32768, -32768};

    constexpr double repeat_tolerance = 0.1;
    outline.hstems = without_repeats(std::move(hstems), repeat_tolerance);
    std::vector<StemHint> declared = without_repeats(std::move(vstems), repeat_tolerance);
    outline.vstems = discover_stems(contours, declared, StemDiscoveryParams{});
    outline.vstems.insert(outline.vstems.end(), declared.begin(), declared.end());
    outline.contours = std::move(contours);
    return outline;
}

}  // namespace zarn::font

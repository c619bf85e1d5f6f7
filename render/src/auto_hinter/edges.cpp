#include "render/src/auto_hinter/edges.h"

#include "render/src/auto_hinter/small_sort.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::render {

namespace {

// Segments this many pixels apart or closer are one edge.
constexpr double merge_pixels = 0.25;
// The merge distance in font units when no scale is known.
constexpr double unscaled_merge_distance = 10;
// A crossbar spans at least this share of the glyph's width.
constexpr double crossbar_share = 0.55;

// Two segments of opposite directions are the two sides of a stroke, not
// one side drawn twice: however thin the stroke, they stay separate edges,
// so that it is fitted as a stem (at least a pixel thick) instead of being
// collapsed onto the mean of its sides. A serif on the baseline would
// otherwise pull the baseline edge off the baseline by half its thickness.
bool opposite_sides(PointDirection a, PointDirection b) {
    return a != PointDirection::None && b == opposite_direction(a);
}

// The index of the largest count, the highest index among equal counts;
// none when every count is 0.
std::optional<std::size_t> most_voted(std::span<const std::uint32_t> votes) {
    std::size_t best = 0;
    for (std::size_t e = 0; e < votes.size(); ++e)
        if (votes[e] >= votes[best])
            best = e;
    if (votes.empty() || votes[best] == 0)
        return std::nullopt;
    return best;
}

void vote_links(std::span<const HintSegment> segments, std::vector<HintEdge>& edges, EdgeWork& work) {
    const std::size_t count = edges.size();
    for (std::size_t a = 0; a < count; ++a) {
        work.link_votes.assign(count, 0);
        work.serif_votes.assign(count, 0);
        for (const HintSegment& segment : segments) {
            if (segment.edge != a)
                continue;
            const auto edge_of = [&](std::optional<std::size_t> index) -> std::optional<std::size_t> {
                if (!index || *index >= segments.size())
                    return std::nullopt;
                const std::optional<std::size_t> e = segments[*index].edge;
                if (!e || *e == a || *e >= count)
                    return std::nullopt;
                return e;
            };
            if (const auto e = edge_of(segment.link))
                ++work.link_votes[*e];
            else if (const auto s = edge_of(segment.serif))
                ++work.serif_votes[*s];
        }
        if (const auto link = most_voted(work.link_votes))
            edges[a].link = link;
        else if (const auto serif = most_voted(work.serif_votes))
            edges[a].serif = serif;
    }
}

}  // namespace

void detect_edges(std::span<HintSegment> segments, std::uint8_t axis, std::vector<HintEdge>& edges, double scale,
                  EdgeWork& work) {
    edges.clear();
    work.clear();
    for (std::size_t i = 0; i < segments.size(); ++i)
        work.segment_order.push_back(i);
    if (work.segment_order.empty())
        return;
    small_stable_sort(std::span(work.segment_order),
                      [&](std::size_t a, std::size_t b) { return segments[a].position < segments[b].position; });

    const double merge = scale > 0 ? merge_pixels / scale : unscaled_merge_distance;
    PointDirection edge_direction = PointDirection::None;
    for (const std::size_t index : work.segment_order) {
        HintSegment& segment = segments[index];
        const double p = segment.position;
        if (!edges.empty() && std::fabs(p - edges.back().position) <= merge &&
            !opposite_sides(segment.direction, edge_direction)) {
            HintEdge& edge = edges.back();
            const double n = double(edge.segment_count);
            edge.position = (p + edge.position * n) / (n + 1);
            ++edge.segment_count;
        } else {
            HintEdge edge;
            edge.position = edge.fitted = p;
            edge.segment_count = 1;
            edge.axis = axis;
            edges.push_back(edge);
            edge_direction = segment.direction;
        }
        segment.edge = edges.size() - 1;
    }

    // An edge is round when most of its segments are; the vote lists count
    // the round and the other segments here.
    work.link_votes.assign(edges.size(), 0);
    work.serif_votes.assign(edges.size(), 0);
    for (const HintSegment& segment : segments)
        ++(segment.round ? work.link_votes : work.serif_votes)[*segment.edge];
    for (std::size_t e = 0; e < edges.size(); ++e)
        edges[e].round = work.link_votes[e] > 0 && work.link_votes[e] >= work.serif_votes[e];

    if (edges.size() >= 2)
        vote_links(segments, edges, work);

    // A single segment linked to a stem whose other side pairs elsewhere is
    // a serif of that stem; it keeps its link too.
    for (std::size_t c = 0; c < edges.size(); ++c) {
        const std::optional<std::size_t> l = edges[c].link;
        if (edges[c].segment_count == 1 && l && edges[*l].link && *edges[*l].link != c)
            edges[c].serif = l;
    }
}

void mark_crossbars(std::span<HintEdge> edges, std::span<const HintSegment> segments,
                    std::span<const std::vector<HintPoint>> contours, double scale) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    double x_min = inf, x_max = -inf;
    for (const std::vector<HintPoint>& contour : contours)
        for (const HintPoint& p : contour) {
            x_min = std::min(x_min, p.x);
            x_max = std::max(x_max, p.x);
        }
    const double width = std::max(x_max - x_min, 1.0);
    const double pixel = 1 / scale;

    for (std::size_t l = 0; l < edges.size(); ++l) {
        if (!edges[l].link || *edges[l].link >= edges.size())
            continue;
        const std::size_t p = *edges[l].link;
        HintEdge& lower = edges[l];
        HintEdge& upper = edges[p];
        if (!(lower.position <= upper.position) || std::fabs(lower.position - upper.position) < 0.5)
            continue;
        if (lower.serif || upper.serif || (lower.round && upper.round))
            continue;
        double lo = inf, hi = -inf;
        for (const HintSegment& segment : segments)
            if (segment.edge == l || segment.edge == p) {
                lo = std::min(lo, segment.min);
                hi = std::max(hi, segment.max);
            }
        if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi - lo > 0) || !(hi - lo >= crossbar_share * width))
            continue;
        bool above = false, below = false;
        for (const std::vector<HintPoint>& contour : contours)
            for (const HintPoint& point : contour) {
                if (!(point.x >= lo && point.x <= hi))
                    continue;
                above = above || point.y > upper.position + pixel;
                below = below || point.y < lower.position - pixel;
            }
        if (above && below)
            lower.crossbar = upper.crossbar = true;
    }
}

}  // namespace zarn::render

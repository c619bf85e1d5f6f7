// Edges: the segments of one axis that lie at the same position, taken
// together, paired with the edge they form a stem with, and, on axis 0,
// the pairs that are crossbars (the bar of an "e", "H" or "A"), which need
// more room at small sizes.
#pragma once

#include "render/src/auto_hinter/segments.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::render {

struct HintEdge {
    std::optional<std::size_t> link;   // the edge it forms a stem with
    std::optional<std::size_t> serif;  // the edge it moves along with
    double position = 0;               // running mean of its segments' positions
    double fitted = 0;                 // meaningful once done
    std::uint64_t segment_count = 0;
    std::uint8_t axis = 0;
    bool done = false;
    bool round = false;
    bool crossbar = false;

    bool operator==(const HintEdge&) const = default;
};

// The work lists of edge detection, refilled by every call.
struct EdgeWork {
    std::vector<std::size_t> segment_order;
    std::vector<std::uint32_t> link_votes;
    std::vector<std::uint32_t> serif_votes;

    void clear() {
        segment_order.clear();
        link_votes.clear();
        serif_votes.clear();
    }
};

// Empties the edge list and builds the edges of the axis from its segments
// (positions within a quarter pixel at `scale` pixels per unit, or within
// 10 units when the scale is not above 0, are one edge); sets the
// segments' `edge` and the edges' `round`, `link` and `serif`.
void detect_edges(std::span<HintSegment> segments, std::uint8_t axis, std::vector<HintEdge>& edges, double scale,
                  EdgeWork& work);

// Sets `crossbar` on both edges of every axis-0 stem that spans at least
// 55 percent of the glyph's width with outline above and below it.
void mark_crossbars(std::span<HintEdge> edges, std::span<const HintSegment> segments,
                    std::span<const std::vector<HintPoint>> contours, double scale);

}  // namespace zarn::render

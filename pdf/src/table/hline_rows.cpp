/*
 * Turns the page's rules into row edges and decides whether they can make a horizontal-rule table.
 * Heights are gathered and thinned first; their number and that of the vertical rules then pick
 * the mode. At most two heights with verticals are framed, more heights with verticals in reach
 * are refused as a grid, and the rest become rows between rules. A framed table with one height
 * borrows further edges from the verticals' ends.
 */
#include "pdf/src/table/hline_rows.h"

#include "pdf/src/table/edge_thinning.h"
#include "pdf/src/text/numeric.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace zarn::pdf {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Two vertical rules within the rules' x-range (widened by a snapping step)
// make the area a grid for the ruled detector.
bool ruled_area(std::span<const RulingLine> horizontal, std::span<const RulingLine> vertical) {
    double lowest = infinity;
    double highest = -infinity;
    for (const RulingLine& line : horizontal) {
        lowest = fold_min(lowest, line.start);
        highest = fold_max(highest, line.end);
    }
    const double lo = lowest - edge_step;
    const double hi = highest + edge_step;
    std::size_t inside = 0;
    for (const RulingLine& line : vertical)
        if (lo <= line.position && line.position <= hi && ++inside >= 2)
            return true;
    return false;
}

// A single rule (a header underline) framed by verticals: the verticals'
// ends become the table's top and bottom.
void add_frame_ends(std::vector<double>& edges, std::span<const RulingLine> vertical) {
    double lowest = infinity;
    double highest = -infinity;
    for (const RulingLine& line : vertical) {
        lowest = fold_min(lowest, line.start);
        highest = fold_max(highest, line.end);
    }
    // Copied out, because the pushes below may move the vector's storage.
    const double edge = edges.front();
    bool added = false;
    // An end within edge_step of the rule would only make a sliver of a row, so a rule along the
    // verticals' tops gains just their lower end.
    for (double end : {lowest, highest}) {
        if (std::fabs(end - edge) > edge_step) {
            edges.push_back(end);
            added = true;
        }
    }
    if (added)
        sort_values(edges);
}

}  // namespace

std::optional<HlineRows> hline_rows(std::span<const RulingLine> horizontal, std::span<const RulingLine> vertical) {
    HlineRows rows;
    rows.edges.reserve(horizontal.size() + 2);
    for (const RulingLine& line : horizontal)
        rows.edges.push_back(line.position);
    thin_row_edges(rows.edges);

    // Has to come before ruled_area, which would turn down a framed table whose two verticals lie
    // within reach.
    if (vertical.size() >= 2 && rows.edges.size() <= 2) {
        if (horizontal.empty())
            return std::nullopt;
        rows.mode = HlineMode::Framed;
        if (rows.edges.size() == 1)
            add_frame_ends(rows.edges, vertical);
        return rows;
    }
    if (!horizontal.empty() && ruled_area(horizontal, vertical))
        return std::nullopt;
    // Two rules drawn at one height can thin to a single edge, which bounds no row.
    if (horizontal.size() < 2 || rows.edges.size() < 2)
        return std::nullopt;
    rows.mode = HlineMode::Normal;
    return rows;
}

}  // namespace zarn::pdf

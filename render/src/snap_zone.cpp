#include "render/src/snap_zone.h"

#include <algorithm>
#include <cmath>

namespace zarn::render {

namespace {

// Font units within which a point follows its nearest fitted coordinate
// rigidly, whatever the size: the parts of a stroke near an edge keep
// their shape instead of being stretched.
constexpr double rigid_reach = 15;

// Sources closer than this are one coordinate: the first pair wins.
constexpr double duplicate_distance = 0.5;

// Two sources closer than this leave no room to interpolate between.
constexpr double degenerate_span = 0.001;

double shift_of(const HintPair& pair) { return pair.fitted - pair.source; }

}  // namespace

void drop_duplicate_sources(HintTable& table) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (kept > 0 && std::fabs(table[i].source - table[kept - 1].source) < duplicate_distance)
            continue;
        table[kept++] = table[i];
    }
    table.resize(kept);
}

void finish_hint_table(HintTable& table, double scale) {
    // A stem from a damaged program can hold huge or infinite numbers; a
    // pair made of them would move every point of the axis to infinity.
    std::erase_if(table,
                  [](const HintPair& pair) { return !std::isfinite(pair.source) || !std::isfinite(pair.fitted); });
    std::stable_sort(table.begin(), table.end(),
                     [](const HintPair& a, const HintPair& b) { return a.source < b.source; });

    drop_duplicate_sources(table);

    if (!(scale > 0))
        return;
    for (std::size_t i = 1; i < table.size(); ++i) {
        const double gap = (table[i].fitted - table[i - 1].fitted) * scale;
        if (gap > 0.5)
            table[i].fitted = table[i - 1].fitted + std::round(gap) / scale;
    }
}

double snap_to_zone(std::span<const HintPair> table, double v) {
    if (table.empty())
        return v;
    const std::size_t n = table.size();
    const std::size_t k = std::size_t(
        std::partition_point(table.begin(), table.end(), [v](const HintPair& pair) { return pair.source < v; }) -
        table.begin());

    const HintPair* nearest = k > 0 ? &table[k - 1] : &table[k];
    if (k > 0 && k < n && std::fabs(table[k].source - v) < std::fabs(v - table[k - 1].source))
        nearest = &table[k];
    if (std::fabs(nearest->source - v) <= rigid_reach)
        return v + shift_of(*nearest);

    if (k == 0)
        return v + shift_of(table.front());
    if (k == n)
        return v + shift_of(table.back());
    const HintPair& lo = table[k - 1];
    const HintPair& hi = table[k];
    const double span = hi.source - lo.source;
    if (std::fabs(span) < degenerate_span)
        return v + shift_of(lo);
    return lo.fitted + (hi.fitted - lo.fitted) * (v - lo.source) / span;
}

}  // namespace zarn::render

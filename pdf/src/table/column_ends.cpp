#include "pdf/src/table/column_ends.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>

namespace zarn::pdf {

namespace {

// Whether column_end(p) visits an item starting at x0 for some p among the
// ascending `positions`. x0 - p never grows as p does, so the positions p
// with x0 - p < reach come last and the first of them is the one most
// likely to have x0 - p > -reach as well.
bool near_a_position(double x0, std::span<const double> positions) {
    auto first = std::partition_point(positions.begin(), positions.end(),
                                      [&](double p) { return !(x0 - p < column_start_reach); });
    return first != positions.end() && x0 - *first > -column_start_reach;
}

}  // namespace

ColumnEndIndex::ColumnEndIndex(std::span<const ItemExtent> items) : ColumnEndIndex(items, {}) {}

ColumnEndIndex::ColumnEndIndex(std::span<const ItemExtent> items, std::span<const double> positions) {
    // Without positions, or with a NaN among them (no order), every item is
    // kept.
    const bool filter = !positions.empty() && std::none_of(positions.begin(), positions.end(),
                                                           [](double p) { return std::isnan(p); });
    m_entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A NaN left edge is near no position.
        if (std::isnan(items[i].x0) || (filter && !near_a_position(items[i].x0, positions)))
            continue;
        m_entries.push_back({items[i].x0, items[i].x1, std::uint32_t(i)});
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return a.x0 != b.x0 ? a.x0 < b.x0 : a.order < b.order;
    });
}

double ColumnEndIndex::column_end(double position, std::optional<double> cap) const {
    // x0 - position never decreases along the sorted entries, so the items
    // within reach are the one run where it lies strictly inside
    // (-reach, reach): the same test as |x0 - position| < reach.
    auto first = std::partition_point(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return !(e.x0 - position > -column_start_reach);
    });
    double end = position;
    // The position itself comes before every item in the scan's order.
    std::int64_t end_order = -1;
    for (auto it = first; it != m_entries.end() && it->x0 - position < column_start_reach; ++it) {
        double candidate = cap ? fold_min(it->x1, *cap) : it->x1;
        if (std::isnan(candidate))
            continue;
        // Of equal values (+0.0 and -0.0 among them) the scan keeps the
        // first it met.
        if (candidate > end || std::isnan(end) || (candidate == end && std::int64_t(it->order) < end_order)) {
            end = candidate;
            end_order = it->order;
        }
    }
    return end;
}

}  // namespace zarn::pdf

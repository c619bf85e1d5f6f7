#include "pdf/src/table/column_ends.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>

namespace zarn::pdf {

namespace {

// The first of the ascending `positions` an item starting at x0 can start
// near: x0 - p never grows as p does, so the positions p with
// x0 - p < reach come last, and those near x0 are the first of them while
// x0 - p > -reach holds.
std::size_t first_reachable(double x0, std::span<const double> positions) {
    return std::size_t(std::partition_point(positions.begin(), positions.end(),
                                            [&](double p) { return !(x0 - p < column_start_reach); }) -
                       positions.begin());
}

}  // namespace

bool starts_near_a_position(double x0, std::span<const double> positions) {
    const std::size_t first = first_reachable(x0, positions);
    return first != positions.size() && x0 - positions[first] > -column_start_reach;
}

ColumnEndIndex::ColumnEndIndex(std::span<const ItemExtent> items) {
    m_entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A NaN left edge is near no position.
        if (!std::isnan(items[i].x0))
            m_entries.push_back({items[i].x0, items[i].x1, std::uint32_t(i)});
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return a.x0 != b.x0 ? a.x0 < b.x0 : a.order < b.order;
    });
}

ColumnEndIndex::ColumnEndIndex(std::span<const ItemExtent> items, std::span<const double> positions) {
    // A NaN among the positions leaves them in no order: every item is
    // kept and sorted instead.
    if (positions.empty() || std::any_of(positions.begin(), positions.end(), [](double p) { return std::isnan(p); })) {
        *this = ColumnEndIndex(items);
        return;
    }
    m_positions.assign(positions.begin(), positions.end());
    // Each item is filed under the run of positions it starts near (a NaN
    // left edge is near none), counted first so that the files are laid
    // out back to back.
    m_first.assign(positions.size() + 1, 0);
    for (const ItemExtent& item : items)
        for (std::size_t j = first_reachable(item.x0, positions);
             j < positions.size() && item.x0 - positions[j] > -column_start_reach; ++j)
            ++m_first[j + 1];
    for (std::size_t j = 1; j < m_first.size(); ++j)
        m_first[j] += m_first[j - 1];
    m_entries.resize(m_first.back());
    std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = first_reachable(items[i].x0, positions);
             j < positions.size() && items[i].x0 - positions[j] > -column_start_reach; ++j)
            m_entries[next[j]++] = {items[i].x0, items[i].x1, std::uint32_t(i)};
}

double ColumnEndIndex::column_end(double position, std::optional<double> cap) const {
    auto first = m_entries.begin();
    auto last = m_entries.end();
    if (!m_positions.empty()) {
        // A position told reads its own file; any other is answered from
        // the items kept, every file (an item filed twice changes no
        // maximum).
        auto told = std::lower_bound(m_positions.begin(), m_positions.end(), position);
        if (told != m_positions.end() && *told == position) {
            const auto j = std::size_t(told - m_positions.begin());
            first = m_entries.begin() + std::ptrdiff_t(m_first[j]);
            last = m_entries.begin() + std::ptrdiff_t(m_first[j + 1]);
        }
    } else {
        // x0 - position never decreases along the sorted entries, so the
        // items within reach are the one run where it lies strictly inside
        // (-reach, reach): the same test as |x0 - position| < reach.
        first = std::partition_point(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            return !(e.x0 - position > -column_start_reach);
        });
    }
    double end = position;
    // The position itself comes before every item in the scan's order.
    std::int64_t end_order = -1;
    for (auto it = first; it != last; ++it) {
        if (!(std::fabs(it->x0 - position) < column_start_reach)) {
            // Sorted entries past the run are all out of reach.
            if (m_positions.empty() && !(it->x0 - position < column_start_reach))
                break;
            continue;
        }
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

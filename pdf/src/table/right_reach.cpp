#include "pdf/src/table/right_reach.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace zarn::pdf {

RightReach::RightReach(std::span<const ColumnItem> items) {
    // The items by left edge in the total order, equal lefts in their own
    // order: sorting the keys with the items' places beside them gives the
    // order a stable sort of the items would, without moving the items.
    // A NaN left is never less than a radius from anything.
    std::vector<std::pair<std::int64_t, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!std::isnan(items[i].left))
            keyed.emplace_back(total_order_key(items[i].left), i);
    std::sort(keyed.begin(), keyed.end());

    const std::size_t n = keyed.size();
    m_lefts.resize(n);
    m_tree.assign(2 * n, std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < n; ++i) {
        m_lefts[i] = items[keyed[i].second].left;
        m_tree[n + i] = items[keyed[i].second].right;
    }
    for (std::size_t i = n; i-- > 1;)
        m_tree[i] = fold_max(m_tree[2 * i], m_tree[2 * i + 1]);
}

double RightReach::max_right(double position, double radius, double start) const {
    // An infinite or NaN position is less than a radius from no left edge;
    // for a finite one, left - position grows with left, so the qualifying
    // lefts are one run of the sorted list.
    if (!std::isfinite(position))
        return start;
    auto first = std::partition_point(m_lefts.begin(), m_lefts.end(),
                                      [&](double left) { return left - position <= -radius; });
    auto last = std::partition_point(first, m_lefts.end(), [&](double left) { return left - position < radius; });
    const std::size_t n = m_lefts.size();
    std::size_t lo = std::size_t(first - m_lefts.begin()) + n;
    std::size_t hi = std::size_t(last - m_lefts.begin()) + n;
    double result = start;
    for (; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1)
            result = fold_max(result, m_tree[lo++]);
        if (hi & 1)
            result = fold_max(result, m_tree[--hi]);
    }
    return result;
}

}  // namespace zarn::pdf

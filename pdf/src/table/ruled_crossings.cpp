#include "pdf/src/table/ruled_crossings.h"

#include "pdf/src/table/union_find.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace zarn::pdf {

namespace {

// How far a rule may fall short of the rule it crosses, and how near a
// joining rule must lie to the crossings it joins.
constexpr double reach = 3.0;

constexpr double snap(double value) { return std::round(value / 3.0) * 3.0; }

// The positions [first, last) of `keys` (ascending by total order) that hold
// numbers: NaNs sort to both ends.
template <class Key>
std::pair<std::size_t, std::size_t> number_range(std::size_t count, Key key) {
    constexpr auto lowest = total_order_key(-std::numeric_limits<double>::infinity());
    constexpr auto highest = total_order_key(std::numeric_limits<double>::infinity());
    std::size_t first = 0, last = count;
    // Binary searches over positions 0 .. count-1.
    auto search = [&](std::size_t lo, std::size_t hi, auto below) {
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (below(total_order_key(key(mid))))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    first = search(0, count, [&](std::int64_t k) { return k < lowest; });
    last = search(first, count, [&](std::int64_t k) { return k <= highest; });
    return {first, last};
}

// Links neighbours in the order of (snapped across, snapped along) that lie
// on one snapped line and have a rule between them.
// `snapped` holds every point snapped, worked out once for both directions.
void join_neighbours(std::span<const IntersectionPoint> points, std::span<const IntersectionPoint> snapped,
                     const RuleCoverIndex& rules, bool along_rows, std::vector<std::size_t>& parent) {
    const std::size_t count = points.size();
    auto across = [&](std::size_t i) { return along_rows ? points[i].y : points[i].x; };
    auto along = [&](std::size_t i) { return along_rows ? points[i].x : points[i].y; };
    std::vector<std::pair<std::int64_t, std::int64_t>> keys(count);
    std::vector<double> snapped_across(count);
    for (std::size_t i = 0; i < count; ++i) {
        snapped_across[i] = along_rows ? snapped[i].y : snapped[i].x;
        keys[i] = {total_order_key(snapped_across[i]), total_order_key(along_rows ? snapped[i].x : snapped[i].y)};
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Crossings come vertical rule by vertical rule, so along columns they
    // are mostly in order already.
    const auto by_key = [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; };
    if (!std::is_sorted(order.begin(), order.end(), by_key))
        std::stable_sort(order.begin(), order.end(), by_key);
    for (std::size_t n = 1; n < count; ++n) {
        std::size_t i = order[n - 1], j = order[n];
        if (!(std::fabs(snapped_across[i] - snapped_across[j]) < DBL_EPSILON))
            continue;
        double lo = std::min(along(i), along(j)) + reach;
        double hi = std::max(along(i), along(j)) - reach;
        if (rules.covers(across(i), lo, hi))
            union_find_union(parent, i, j);
    }
}

}  // namespace

std::vector<IntersectionPoint> find_crossings(std::span<const RulingLine> horizontal,
                                              std::span<const RulingLine> vertical) {
    std::vector<std::size_t> by_position(horizontal.size());
    std::iota(by_position.begin(), by_position.end(), std::size_t{0});
    // Merged rules come ordered by position already.
    const auto by_rule_position = [&](std::size_t a, std::size_t b) {
        return total_less(horizontal[a].position, horizontal[b].position);
    };
    if (!std::is_sorted(by_position.begin(), by_position.end(), by_rule_position))
        std::stable_sort(by_position.begin(), by_position.end(), by_rule_position);
    auto position = [&](std::size_t n) { return horizontal[by_position[n]].position; };
    // Only numbered positions can be in reach; there they are in numeric
    // order, so those in reach of a vertical rule are one run.
    auto [first, last] = number_range(by_position.size(), position);

    std::vector<IntersectionPoint> points;
    for (const RulingLine& v : vertical) {
        const double low = v.start - reach;
        const double high = v.end + reach;
        if (std::isnan(low) || std::isnan(high) || std::isnan(v.position))
            continue;
        std::size_t lo = first, hi = last;
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (position(mid) < low)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (std::size_t n = lo; n < last && position(n) <= high; ++n) {
            const RulingLine& h = horizontal[by_position[n]];
            if (h.start - reach <= v.position && v.position <= h.end + reach) {
                points.push_back(IntersectionPoint{v.position, h.position});
                if (points.size() == max_intersection_points)
                    return points;
            }
        }
    }
    return points;
}

RuleCoverIndex::RuleCoverIndex(std::span<const RulingLine> merged) {
    // A rule with no position or start never covers anything.
    std::vector<std::size_t> order;
    order.reserve(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i)
        if (!std::isnan(merged[i].position) && !std::isnan(merged[i].start))
            order.push_back(i);
    // Merged rules come in this order already.
    const auto by_position_and_start = [&](std::size_t a, std::size_t b) {
        auto ka = total_order_key(merged[a].position);
        auto kb = total_order_key(merged[b].position);
        return ka != kb ? ka < kb : total_less(merged[a].start, merged[b].start);
    };
    if (!std::is_sorted(order.begin(), order.end(), by_position_and_start))
        std::stable_sort(order.begin(), order.end(), by_position_and_start);
    m_starts.reserve(order.size());
    m_largest_end.reserve(order.size());
    for (std::size_t i : order) {
        const RulingLine& line = merged[i];
        bool same_group =
            !m_groups.empty() && total_order_key(m_groups.back().position) == total_order_key(line.position);
        if (!same_group)
            m_groups.push_back(Group{line.position, m_starts.size(), m_starts.size()});
        double largest = same_group ? fold_max(m_largest_end.back(), line.end) : line.end;
        m_starts.push_back(line.start);
        m_largest_end.push_back(largest);
        m_groups.back().last = m_starts.size();
    }
}

bool RuleCoverIndex::covers(double position, double lo, double hi) const {
    if (std::isnan(position) || std::isnan(lo) || std::isnan(hi))
        return false;
    // |p - position| < reach; p - position grows with p.
    auto group = std::partition_point(m_groups.begin(), m_groups.end(),
                                      [&](const Group& g) { return !(g.position - position > -reach); });
    for (; group != m_groups.end() && group->position - position < reach; ++group) {
        auto begin = m_starts.begin() + std::ptrdiff_t(group->first);
        auto end = m_starts.begin() + std::ptrdiff_t(group->last);
        auto past = std::partition_point(begin, end, [&](double start) { return start <= lo; });
        if (past != begin && m_largest_end[std::size_t(past - m_starts.begin()) - 1] >= hi)
            return true;
    }
    return false;
}

void join_crossings(std::span<const IntersectionPoint> points, std::span<const RulingLine> horizontal,
                    std::span<const RulingLine> vertical, std::vector<std::size_t>& parent) {
    std::vector<IntersectionPoint> snapped;
    snapped.reserve(points.size());
    for (const IntersectionPoint& point : points)
        snapped.push_back(IntersectionPoint{snap(point.x), snap(point.y)});
    join_neighbours(points, snapped, RuleCoverIndex(horizontal), true, parent);
    join_neighbours(points, snapped, RuleCoverIndex(vertical), false, parent);
}

}  // namespace zarn::pdf

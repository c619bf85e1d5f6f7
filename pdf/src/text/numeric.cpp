#include "pdf/src/text/numeric.h"

#include <bit>
#include <cmath>

namespace zarn::pdf {

std::optional<std::size_t> first_within_sorted(std::span<const double> sorted, double value, double tolerance) {
    if (!std::isfinite(value))
        return std::nullopt;
    // NaNs sit at both ends of a total-order sort; the search runs between
    // them, where v - value grows with v.
    constexpr auto lowest = total_order_key(-std::numeric_limits<double>::infinity());
    constexpr auto highest = total_order_key(std::numeric_limits<double>::infinity());
    auto first = std::partition_point(sorted.begin(), sorted.end(),
                                      [](double v) { return total_order_key(v) < lowest; });
    auto last = std::partition_point(first, sorted.end(), [](double v) { return total_order_key(v) <= highest; });
    auto match = std::partition_point(first, last, [&](double v) { return v - value < -tolerance; });
    if (match == last || !(*match - value <= tolerance))
        return std::nullopt;
    return std::size_t(match - sorted.begin());
}

// The finite references in ascending order with a sparse table of the
// smallest group number over every power-of-two run, so that the first
// created group of any run of equally near references is found in O(1).
struct BaselineGroups::NearestIndex {
    std::vector<double> references;                 // finite, ascending
    std::vector<std::vector<std::uint32_t>> first;  // first[k][i]: min group of [i, i + 2^k)
    // First created group whose reference is not NaN, and not NaN nor the
    // given infinity; every group that ties at an infinite distance.
    std::uint32_t first_not_nan = 0;
    std::uint32_t first_not_nan_or_plus_infinity = 0;
    std::uint32_t first_not_nan_or_minus_infinity = 0;

    std::uint32_t min_group(std::size_t begin, std::size_t end) const {
        auto level = std::size_t(std::bit_width(end - begin) - 1);
        return std::min(first[level][begin], first[level][end - (std::size_t(1) << level)]);
    }
};

BaselineGroups::BaselineGroups(double tolerance, std::size_t max_groups)
    : m_tolerance(tolerance), m_max_groups(max_groups) {}

BaselineGroups::~BaselineGroups() = default;

std::optional<std::size_t> BaselineGroups::find(double value) const {
    std::optional<std::size_t> first;
    for_each_within(value, [&](std::size_t group) {
        if (!first || group < *first)
            first = group;
    });
    return first;
}

std::optional<std::size_t> BaselineGroups::find_or_open(double value) {
    if (auto group = find(value))
        return group;
    if (full())
        return std::nullopt;
    auto group = m_references.size();
    m_references.push_back(value);
    if (std::isfinite(value))
        m_index.insert(Entry{value, std::uint32_t(group)});
    m_nearest.reset();
    return group;
}

std::optional<std::size_t> BaselineGroups::nearest(double value) {
    if (m_references.empty())
        return std::nullopt;
    if (!m_nearest) {
        auto index = std::make_unique<NearestIndex>();
        std::vector<std::uint32_t> groups;
        index->references.reserve(m_index.size());
        groups.reserve(m_index.size());
        for (const auto& entry : m_index) {
            index->references.push_back(entry.reference);
            groups.push_back(entry.group);
        }
        index->first.push_back(std::move(groups));
        for (std::size_t width = 2; width <= index->references.size(); width *= 2) {
            const auto& below = index->first.back();
            std::vector<std::uint32_t> level(index->references.size() - width + 1);
            for (std::size_t i = 0; i < level.size(); ++i)
                level[i] = std::min(below[i], below[i + width / 2]);
            index->first.push_back(std::move(level));
        }
        auto first_where = [&](auto keep) {
            for (std::size_t group = 0; group < m_references.size(); ++group)
                if (keep(m_references[group]))
                    return std::uint32_t(group);
            return std::uint32_t(0);
        };
        index->first_not_nan = first_where([](double r) { return !std::isnan(r); });
        index->first_not_nan_or_plus_infinity = first_where([](double r) { return !std::isnan(r) && r != INFINITY; });
        index->first_not_nan_or_minus_infinity =
            first_where([](double r) { return !std::isnan(r) && r != -INFINITY; });
        m_nearest = std::move(index);
    }
    const auto& index = *m_nearest;
    // Every distance is NaN: all tie, the first group wins.
    if (std::isnan(value))
        return 0;
    // Finite references and the opposite infinity lie infinitely far; the
    // same infinity gives NaN.
    if (value == INFINITY)
        return index.first_not_nan_or_plus_infinity;
    if (value == -INFINITY)
        return index.first_not_nan_or_minus_infinity;

    const auto& refs = index.references;
    auto distance = [&](std::size_t i) { return std::fabs(refs[i] - value); };
    // Below `split` references lie under the value and their distance falls
    // as the index grows; from `split` on it rises.
    auto split = std::size_t(
        std::partition_point(refs.begin(), refs.end(), [&](double r) { return r - value < 0; }) - refs.begin());
    double best = INFINITY;
    if (split > 0)
        best = std::min(best, distance(split - 1));
    if (split < refs.size())
        best = std::min(best, distance(split));
    // No finite distance: every non-NaN reference ties at infinity.
    if (best == INFINITY)
        return index.first_not_nan;
    auto begin = std::size_t(
        std::partition_point(refs.begin(), refs.begin() + std::ptrdiff_t(split),
                             [&](double r) { return std::fabs(r - value) > best; }) -
        refs.begin());
    auto end = std::size_t(std::partition_point(refs.begin() + std::ptrdiff_t(split), refs.end(),
                                                [&](double r) { return std::fabs(r - value) <= best; }) -
                           refs.begin());
    return index.min_group(begin, end);
}

}  // namespace zarn::pdf

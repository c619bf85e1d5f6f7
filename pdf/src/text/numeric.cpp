/*
 * Finds numbers by closeness, and sorts values into groups whose reference is the value that
 * opened them. In BaselineGroups, find_or_open asks find for a group in reach and opens a new one
 * only when there is none and the limit allows. Finite references are filed in a hash table of
 * buckets or, where buckets do not serve, in two sorted lists. The fallback, nearest, builds a
 * NearestValueIndex over the references on demand and keeps it until the next group opens.
 */
#include "pdf/src/text/numeric.h"

#include <bit>
#include <cmath>
#include <iterator>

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
    // Finds the first match, not the closest: in {1, 3, 4, 9} with value 5 and tolerance 2, the
    // differences -4, -2, -1, 4 give position 1 (the 3), though 4 is nearer.
    auto match = std::partition_point(first, last, [&](double v) { return v - value < -tolerance; });
    if (match == last || !(*match - value <= tolerance))
        return std::nullopt;
    // Counted from the start of the whole list, so leading NaNs are included.
    return std::size_t(match - sorted.begin());
}

// Keeps the finite values sorted, each with its original position, and over them a table of range
// minima: m_first[k][i] is the smallest original position among the 2^k sorted values from i on.
// NaNs and infinities stay out of the table; the three precomputed positions at the end answer for
// them.
NearestValueIndex::NearestValueIndex(std::span<const double> values) : m_count(values.size()) {
    std::vector<std::pair<double, std::uint32_t>> finite;
    finite.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::isfinite(values[i]))
            finite.emplace_back(values[i], std::uint32_t(i));
    std::sort(finite.begin(), finite.end(), [](const auto& a, const auto& b) {
        auto ka = total_order_key(a.first);
        auto kb = total_order_key(b.first);
        return ka != kb ? ka < kb : a.second < b.second;
    });
    m_sorted.reserve(finite.size());
    std::vector<std::uint32_t> positions;
    positions.reserve(finite.size());
    for (const auto& [value, position] : finite) {
        m_sorted.push_back(value);
        positions.push_back(position);
    }
    m_first.push_back(std::move(positions));
    for (std::size_t width = 2; width <= m_sorted.size(); width *= 2) {
        const auto& below = m_first.back();
        std::vector<std::uint32_t> level(m_sorted.size() - width + 1);
        // Two neighbouring runs of half the width make one of the full width. The level is filled
        // before it is pushed, because the push may reallocate m_first and leave `below` dangling.
        for (std::size_t i = 0; i < level.size(); ++i)
            level[i] = std::min(below[i], below[i + width / 2]);
        m_first.push_back(std::move(level));
    }
    auto first_where = [&](auto keep) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (keep(values[i]))
                return std::uint32_t(i);
        // Nothing qualifies: every distance is NaN, and the first value wins.
        return std::uint32_t(0);
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    m_first_not_nan = first_where([](double v) { return !std::isnan(v); });
    m_first_not_nan_or_plus_infinity = first_where([](double v) { return !std::isnan(v) && v != infinity; });
    m_first_not_nan_or_minus_infinity = first_where([](double v) { return !std::isnan(v) && v != -infinity; });
}

// The range must not be empty. Two blocks of the largest power of two that fits cover it: for 5
// values, level 2 gives blocks of 4 starting at begin and begin + 1. Their overlap does no harm to
// a minimum.
std::uint32_t NearestValueIndex::min_position(std::size_t begin, std::size_t end) const {
    auto level = std::size_t(std::bit_width(end - begin) - 1);
    return std::min(m_first[level][begin], m_first[level][end - (std::size_t(1) << level)]);
}

std::optional<std::size_t> NearestValueIndex::nearest(double query) const {
    if (m_count == 0)
        return std::nullopt;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Every distance is NaN: all tie, the first value wins.
    if (std::isnan(query))
        return 0;
    // Finite values and the opposite infinity lie infinitely far; the same
    // infinity gives NaN.
    if (query == infinity)
        return m_first_not_nan_or_plus_infinity;
    if (query == -infinity)
        return m_first_not_nan_or_minus_infinity;

    // Below `split` the values lie under the query and their distance falls
    // as the position grows; from `split` on it rises. The rounded
    // difference keeps that shape, so the nearest values and all that tie
    // with them form one run around `split`.
    const auto& sorted = m_sorted;
    auto distance = [&](double v) { return std::fabs(v - query); };
    auto split = std::size_t(
        std::partition_point(sorted.begin(), sorted.end(), [&](double v) { return v - query < 0; }) - sorted.begin());
    double best = infinity;
    if (split > 0)
        best = std::min(best, distance(sorted[split - 1]));
    if (split < sorted.size())
        best = std::min(best, distance(sorted[split]));
    // No finite distance: every value that is not NaN ties at infinity.
    if (best == infinity)
        return m_first_not_nan;
    auto middle = sorted.begin() + std::ptrdiff_t(split);
    // Widens to all values tied at `best`, so that the earliest original position wins. For values
    // {10, 14, 10} and query 12, the sorted run 10, 10, 14 lies at distance 2 throughout, and
    // position 0 is returned.
    auto begin = std::partition_point(sorted.begin(), middle, [&](double v) { return distance(v) > best; });
    auto end = std::partition_point(middle, sorted.end(), [&](double v) { return distance(v) <= best; });
    return min_position(std::size_t(begin - sorted.begin()), std::size_t(end - sorted.begin()));
}

BaselineGroups::BaselineGroups(double tolerance, std::size_t max_groups)
    : m_tolerance(tolerance), m_max_groups(max_groups) {
    // A bucket is as wide as the full reach of a value, tolerance to either side: 2.0 gives 4.0. A
    // zero, NaN or overflowing width leaves the buckets unused.
    double width = 2 * tolerance;
    if (tolerance > 0 && std::isfinite(width))
        m_bucket_width = width;
}

BaselineGroups::~BaselineGroups() = default;

// Takes the lowest group number in reach, so the group opened first wins even over a closer one,
// and the order of visiting does not matter.
std::optional<std::size_t> BaselineGroups::find(double value) const {
    auto first = no_group;
    visit_within(value, [&](std::size_t group) { first = std::min(first, std::uint32_t(group)); });
    if (first == no_group)
        return std::nullopt;
    return first;
}

// Open addressing with linear probing, one slot per bucket, holding the head of a chain of groups
// linked through m_next_in_bucket. The table stays at most half full, so each probe meets an empty
// slot. Its size must remain a power of two for the mask and the shift: 64 slots give a shift of
// 58.
void BaselineGroups::file_in_bucket(std::int64_t bucket, std::uint32_t group) {
    if (2 * (m_slots_used + 1) > m_slots.size()) {
        std::vector<Slot> old = std::move(m_slots);
        std::size_t size = std::max<std::size_t>(64, 2 * old.size());
        m_slots.assign(size, Slot{empty_slot, no_group});
        m_slot_shift = unsigned(64 - std::countr_zero(size));
        m_slots_used = 0;
        for (const Slot& slot : old) {
            if (slot.bucket == empty_slot)
                continue;
            std::size_t i = slot_of(slot.bucket);
            while (m_slots[i].bucket != empty_slot)
                i = (i + 1) & (size - 1);
            // Only the chain's head moves; the links are indexed by group and stay valid. The old
            // buckets are distinct, so no match needs checking.
            m_slots[i] = slot;
            ++m_slots_used;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slot_of(bucket);
    while (m_slots[i].bucket != empty_slot && m_slots[i].bucket != bucket)
        i = (i + 1) & mask;
    if (m_slots[i].bucket == empty_slot) {
        m_slots[i] = Slot{bucket, no_group};
        ++m_slots_used;
    }
    m_next_in_bucket[group] = m_slots[i].first;
    m_slots[i].first = group;
}

void BaselineGroups::file_in_index(double reference, std::uint32_t group) {
    Entry entry{reference, group};
    m_recent.insert(std::upper_bound(m_recent.begin(), m_recent.end(), entry, ordered), entry);
    // Merging costs the whole list; waiting for sqrt(size) newcomers keeps
    // the total near size^1.5 while each insertion above stays short.
    std::size_t limit = 64;
    // With up to 4096 sorted entries the 65th newcomer triggers the merge; with 5000 the limit is
    // 128.
    while (limit * limit < m_sorted.size())
        limit *= 2;
    if (m_recent.size() > limit) {
        std::vector<Entry> merged;
        merged.reserve(m_sorted.size() + m_recent.size());
        std::merge(m_sorted.begin(), m_sorted.end(), m_recent.begin(), m_recent.end(), std::back_inserter(merged),
                   ordered);
        m_sorted = std::move(merged);
        m_recent.clear();
    }
}

std::optional<std::size_t> BaselineGroups::find_or_open(double value) {
    if (auto group = find(value))
        return group;
    if (full())
        return std::nullopt;
    auto group = std::uint32_t(m_references.size());
    m_references.push_back(value);
    m_next_in_bucket.push_back(no_group);
    // The cached index lacks the new group, so it must go before nearest is asked again.
    m_nearest.reset();
    // A reference that is not finite is filed in neither structure, but nearest still sees it
    // through m_references.
    if (!std::isfinite(value))
        return group;
    double number = m_bucket_width > 0 ? bucket_number(value) : 0;
    // The range check has to precede the cast, as converting a double that does not fit the
    // integer is undefined.
    if (m_bucket_width > 0 && std::fabs(number) <= bucket_number_limit)
        file_in_bucket(std::int64_t(number), group);
    else
        file_in_index(value, group);
    return group;
}

// Alternating this with newly opened groups rebuilds the index, sort included, each time.
std::optional<std::size_t> BaselineGroups::nearest(double value) {
    if (!m_nearest)
        m_nearest = std::make_unique<NearestValueIndex>(m_references);
    return m_nearest->nearest(value);
}

}  // namespace zarn::pdf

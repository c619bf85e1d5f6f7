// Numeric rules shared by the reading order and the table detectors: doubles
// ordered by the IEEE 754 total order (so a NaN never leaves a sort
// undefined), stable sorts on such keys, medians, NaN-tolerant min/max
// folds, float-to-integer casts that saturate, and the grouping of values
// (baselines, column positions) within a tolerance of a group's first value.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <vector>

namespace zarn::pdf {

// A signed integer whose order is the total order of the doubles:
// negative NaN < -inf < ... < -0.0 < +0.0 < ... < +inf < positive NaN.
// Negative values have their magnitude bits flipped so that a larger
// magnitude sorts lower; positive values keep their bits.
constexpr std::int64_t total_order_key(double value) {
    auto bits = std::bit_cast<std::int64_t>(value);
    return bits ^ ((bits >> 63) & std::numeric_limits<std::int64_t>::max());
}

constexpr bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }
constexpr bool total_greater(double a, double b) { return total_order_key(a) > total_order_key(b); }

// Sorts `items` by `key(item)` (a double) ascending in the total order;
// items with equal keys keep their order.
template <std::random_access_iterator It, class Key>
void stable_sort_ascending(It first, It last, Key key) {
    std::stable_sort(first, last, [&](const auto& a, const auto& b) { return total_less(key(a), key(b)); });
}

template <class Range, class Key>
void stable_sort_ascending(Range& items, Key key) {
    stable_sort_ascending(std::begin(items), std::end(items), key);
}

// The same, descending (the largest key first); equal keys keep their order.
template <std::random_access_iterator It, class Key>
void stable_sort_descending(It first, It last, Key key) {
    std::stable_sort(first, last, [&](const auto& a, const auto& b) { return total_greater(key(a), key(b)); });
}

template <class Range, class Key>
void stable_sort_descending(Range& items, Key key) {
    stable_sort_descending(std::begin(items), std::end(items), key);
}

// The positions 0 .. count-1 ordered by key(position) ascending (or
// descending) in the total order, equal keys by position: the permutation a
// stable sort would make. Sorting positions instead of the items themselves
// moves each large record (a text span) once, when the caller gathers them.
template <class Key>
std::vector<std::size_t> ascending_order(std::size_t count, Key key) {
    std::vector<std::pair<std::int64_t, std::size_t>> keyed(count);
    for (std::size_t i = 0; i < count; ++i)
        keyed[i] = {total_order_key(key(i)), i};
    // Positions often come in order already (spans drawn top to bottom):
    // a pass that finds no step out of order spares the sort.
    if (!std::is_sorted(keyed.begin(), keyed.end()))
        std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = keyed[i].second;
    return order;
}

template <class Key>
std::vector<std::size_t> descending_order(std::size_t count, Key key) {
    std::vector<std::pair<std::int64_t, std::size_t>> keyed(count);
    for (std::size_t i = 0; i < count; ++i)
        keyed[i] = {total_order_key(key(i)), i};
    auto before = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    if (!std::is_sorted(keyed.begin(), keyed.end(), before))
        std::sort(keyed.begin(), keyed.end(), before);
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = keyed[i].second;
    return order;
}

// The items gathered in `order` (a permutation of their positions), moved.
template <class T>
std::vector<T> gather(std::vector<T>&& items, const std::vector<std::size_t>& order) {
    std::vector<T> out;
    out.reserve(order.size());
    for (std::size_t position : order)
        out.push_back(std::move(items[position]));
    return out;
}

// Doubles in ascending total order. Equal keys are equal bit patterns, so
// stability is moot here.
// The comparison is a lambda so that the sort inlines it.
inline void sort_values(std::span<double> values) {
    std::sort(values.begin(), values.end(), [](double a, double b) { return total_less(a, b); });
}

// The median of the values: the element at index floor(k / 2) of the k
// values sorted in the total order (the upper middle value for an even k,
// never an average). Nothing for no values. Reorders `values`.
inline std::optional<double> median_in_place(std::span<double> values) {
    if (values.empty())
        return std::nullopt;
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end(), [](double a, double b) { return total_less(a, b); });
    return *middle;
}

// The same over a copy; for callers that keep their values in order.
inline std::optional<double> median_of(std::vector<double> values) { return median_in_place(values); }

// The smaller (larger) of the two; when one is NaN the other is taken.
constexpr double fold_min(double a, double b) {
    if (a != a)
        return b;
    if (b != b)
        return a;
    return b < a ? b : a;
}

constexpr double fold_max(double a, double b) {
    if (a != a)
        return b;
    if (b != b)
        return a;
    return b > a ? b : a;
}

// The value truncated toward zero and clamped to the range of I; NaN gives
// 0. Input coordinates can be anything, so a cast never overflows.
template <std::integral I>
constexpr I saturating_cast(double value) {
    if (value != value)
        return 0;
    constexpr double low = double(std::numeric_limits<I>::min());
    // The largest integer values round up to a power of two as doubles, so
    // everything at or above that bound clamps.
    constexpr double high = double(std::numeric_limits<I>::max());
    if (value <= low)
        return std::numeric_limits<I>::min();
    if (value >= high)
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// The first index of the ascending `sorted` values whose value v satisfies
// |v - value| <= tolerance, or nothing. Binary search: v - value grows with
// v, so the matches are one run of the sorted values.
std::optional<std::size_t> first_within_sorted(std::span<const double> sorted, double value, double tolerance);

// Answers which of a fixed list of values lies nearest to a query: the
// smallest |values[i] - query|, a NaN distance counting as larger than any
// number, and of equal distances the lowest i. O(log n) a query after an
// O(n log n) build, where a scan would be O(n); the answers are the scan's.
class NearestValueIndex {
public:
    explicit NearestValueIndex(std::span<const double> values);

    // Nothing when the list is empty.
    std::optional<std::size_t> nearest(double query) const;

private:
    std::uint32_t min_position(std::size_t begin, std::size_t end) const;

    std::size_t m_count = 0;
    std::vector<double> m_sorted;  // the finite values, ascending
    // m_first[k][i]: the lowest position among sorted entries i .. i + 2^k - 1.
    std::vector<std::vector<std::uint32_t>> m_first;
    // The lowest position of a value that is not NaN; of one that is neither
    // NaN nor +inf; neither NaN nor -inf. Those are the ties at an infinite
    // distance.
    std::uint32_t m_first_not_nan = 0;
    std::uint32_t m_first_not_nan_or_plus_infinity = 0;
    std::uint32_t m_first_not_nan_or_minus_infinity = 0;
};

// Groups values (span baselines, or column positions) as text rows are
// formed: a value joins the first group, in order of creation, whose
// reference (the value that opened it) lies within `tolerance`
// (|reference - value| <= tolerance); otherwise it opens a group while fewer
// than `max_groups` exist. References never move.
//
// Opened references lie more than `tolerance` apart (a value within reach of
// a group joins it), so only a few can be within reach of any value, and the
// first of those by creation is exactly the group a scan in creation order
// would find. They are found in constant time: references are filed in
// buckets twice the tolerance wide, and a value looks only at its own bucket
// and the one beside it that its reach crosses. References too large for their bucket number to be
// exact (or all of them, when the tolerance is not a positive number whose
// double is finite) are kept in an ordered index instead, searched in
// O(log groups) by the values that can reach them. Non-finite references
// never match anything and are filed nowhere.
class BaselineGroups {
public:
    BaselineGroups(double tolerance, std::size_t max_groups);
    BaselineGroups(const BaselineGroups&) = delete;
    BaselineGroups& operator=(const BaselineGroups&) = delete;
    BaselineGroups(BaselineGroups&&) = default;
    BaselineGroups& operator=(BaselineGroups&&) = default;
    ~BaselineGroups();

    // References whose bucket number (value / bucket width, rounded down)
    // lies beyond this magnitude go to the ordered index: below it the
    // rounding of the division is far smaller than a bucket.
    static constexpr double bucket_number_limit = 1099511627776.0;  // 2^40

    std::size_t size() const { return m_references.size(); }
    bool full() const { return m_references.size() >= m_max_groups; }
    double tolerance() const { return m_tolerance; }
    double reference(std::size_t group) const { return m_references[group]; }
    // The references in order of creation.
    std::span<const double> references() const { return m_references; }

    // The first group, in order of creation, within tolerance of `value`.
    std::optional<std::size_t> find(double value) const;

    // find(); when nothing matches, a new group opened by `value`, or
    // nothing when `max_groups` groups exist.
    std::optional<std::size_t> find_or_open(double value);

    // The group whose reference is nearest to `value` (the smallest
    // |reference - value|; a NaN distance is larger than any number; of equal
    // distances the group created first). For callers that place a value
    // somewhere once the groups are full. Nothing when there is no group.
    std::optional<std::size_t> nearest(double value);

    // Calls f(group) for every group within tolerance of `value`, in
    // ascending order of reference.
    template <class F>
    void for_each_within(double value, F f) const {
        std::vector<std::size_t> groups;
        visit_within(value, [&](std::size_t group) { groups.push_back(group); });
        std::sort(groups.begin(), groups.end(), [&](std::size_t a, std::size_t b) {
            return total_less(m_references[a], m_references[b]);
        });
        for (std::size_t group : groups)
            f(group);
    }

    // The same in no particular order, without gathering them first.
    template <class F>
    void visit_within(double value, F f) const {
        // Only finite references and values can lie within a finite reach;
        // a NaN value would also break the searches' partitions.
        if (!std::isfinite(value))
            return;
        bool search_index = true;
        if (m_bucket_width > 0) {
            // A reference within reach lies in the value's bucket or one
            // beside it: the lower one only when the value lies in the lower
            // half of its bucket, the upper one only in the upper half (give
            // or take far more than the rounding of the division). Beyond
            // the limit references are in the index; near it both are
            // searched.
            double quotient = value / m_bucket_width;
            double number = std::floor(quotient);
            double magnitude = std::fabs(number);
            if (magnitude <= bucket_number_limit + 1) {
                auto bucket = std::int64_t(number);
                double offset = quotient - number;
                constexpr double margin = 1.0 / 512;
                visit_bucket(bucket, value, f);
                if (offset < 0.5 + margin)
                    visit_bucket(bucket - 1, value, f);
                if (offset > 0.5 - margin)
                    visit_bucket(bucket + 1, value, f);
            }
            search_index = !(magnitude < bucket_number_limit - 1);
        }
        if (search_index) {
            for (Run run : {run_within(m_sorted, value), run_within(m_recent, value)})
                for (const Entry* e = run.first; e != run.last; ++e)
                    f(std::size_t(e->group));
        }
    }

private:
    static constexpr std::uint32_t no_group = std::numeric_limits<std::uint32_t>::max();
    struct Entry {
        double reference;
        std::uint32_t group;
    };
    struct Run {
        const Entry* first;
        const Entry* last;
    };
    struct Slot {
        std::int64_t bucket;
        std::uint32_t first;  // the latest group filed in the bucket
    };
    static constexpr std::int64_t empty_slot = std::numeric_limits<std::int64_t>::min();

    static bool ordered(const Entry& a, const Entry& b) {
        auto ka = total_order_key(a.reference);
        auto kb = total_order_key(b.reference);
        return ka != kb ? ka < kb : a.group < b.group;
    }
    // The entries of an ascending list within reach of `value`: the
    // difference reference - value grows along the list, so they are the one
    // run where it lies in [-tolerance, tolerance].
    Run run_within(const std::vector<Entry>& entries, double value) const {
        const Entry* begin = entries.data();
        const Entry* end = begin + entries.size();
        const Entry* first = std::partition_point(
            begin, end, [&](const Entry& e) { return e.reference - value < -m_tolerance; });
        const Entry* last = first;
        while (last != end && last->reference - value <= m_tolerance)
            ++last;
        return Run{first, last};
    }

    bool within(std::uint32_t group, double value) const {
        return std::fabs(m_references[group] - value) <= m_tolerance;
    }
    // value / bucket width rounded down; only for finite values when
    // buckets are in use. Can be infinite when the division overflows.
    double bucket_number(double value) const { return std::floor(value / m_bucket_width); }
    std::size_t slot_of(std::int64_t bucket) const {
        return std::size_t((std::uint64_t(bucket) * 0x9E3779B97F4A7C15ull) >> m_slot_shift);
    }
    // The latest group filed in the bucket, or no_group.
    std::uint32_t bucket_first(std::int64_t bucket) const {
        if (m_slots.empty())
            return no_group;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = slot_of(bucket);; i = (i + 1) & mask) {
            if (m_slots[i].bucket == bucket)
                return m_slots[i].first;
            if (m_slots[i].bucket == empty_slot)
                return no_group;
        }
    }
    void file_in_bucket(std::int64_t bucket, std::uint32_t group);
    void file_in_index(double reference, std::uint32_t group);

    template <class F>
    void visit_bucket(std::int64_t bucket, double value, F& f) const {
        for (auto group = bucket_first(bucket); group != no_group; group = m_next_in_bucket[group])
            if (within(group, value))
                f(std::size_t(group));
    }

    double m_tolerance;
    std::size_t m_max_groups;
    std::vector<double> m_references;
    // Twice the tolerance, or 0 when buckets are not used.
    double m_bucket_width = 0;
    // Open addressing by bucket number, a power of two in size (or empty),
    // at most half full; each bucket's groups are chained from the latest
    // through m_next_in_bucket (indexed by group, no_group at the end and
    // for groups outside the buckets).
    std::vector<Slot> m_slots;
    std::size_t m_slots_used = 0;
    unsigned m_slot_shift = 64;
    std::vector<std::uint32_t> m_next_in_bucket;
    // The finite references outside the buckets, ascending, as two lists:
    // most in m_sorted, the latest few in m_recent, merged into m_sorted
    // once m_recent outgrows the square root of its size. Flat lists keep a
    // lookup's binary search in cache, and opening a group costs a short
    // insertion, not a long shift.
    std::vector<Entry> m_sorted;
    std::vector<Entry> m_recent;
    // Built on the first nearest() and dropped when a group opens.
    std::unique_ptr<NearestValueIndex> m_nearest;
};

}  // namespace zarn::pdf

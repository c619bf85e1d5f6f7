#include "font/src/code_range_index.h"

#include <algorithm>

namespace zarn::font {
namespace {

std::uint64_t value_of(std::string_view bytes) {
    std::uint64_t value = 0;
    for (char c : bytes)
        value = value << 8 | std::uint8_t(c);
    return value;
}

}  // namespace

void CodeRangeIndex::clear() {
    for (auto& segments : m_segments)
        segments.clear();
    m_range_count = std::size_t(-1);
}

// The codes of the low bound's length L that the range covers, as numbers.
// A longer high bound compares by its first L bytes; a shorter one of M bytes
// covers exactly the codes whose first M bytes are below it.
void CodeRangeIndex::add_interval(std::vector<Interval>& intervals, CodeRangeBounds range, std::size_t index) {
    std::size_t length = range.low.size();
    std::uint64_t low = value_of(range.low);
    std::uint64_t high;
    if (range.high.size() >= length) {
        high = value_of(range.high.substr(0, length));
    } else {
        std::uint64_t limit = value_of(range.high) << (8 * (length - range.high.size()));
        if (limit == 0)
            return;
        high = limit - 1;
    }
    if (low > high)
        return;
    intervals.push_back({low, high, std::uint32_t(index)});
}

// Cuts the code space into segments at every bound and gives each segment
// the first range (in list order) that covers it. Ranges are laid down in
// list order; a disjoint-set "next free segment" link skips segments already
// taken, so the whole build is O(n log n) however the ranges overlap.
void CodeRangeIndex::build_length(std::size_t length, std::vector<Interval>& intervals) {
    if (intervals.empty())
        return;
    std::vector<std::uint64_t> points;
    points.reserve(2 * intervals.size());
    for (const auto& interval : intervals) {
        points.push_back(interval.low);
        points.push_back(interval.high + 1);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    std::size_t segment_count = points.size() - 1;
    std::vector<std::uint32_t> owner(segment_count, no_range);
    std::vector<std::size_t> next_free(segment_count + 1);
    for (std::size_t i = 0; i < next_free.size(); ++i)
        next_free[i] = i;
    auto find = [&](std::size_t i) {
        std::size_t root = i;
        while (next_free[root] != root)
            root = next_free[root];
        while (next_free[i] != root) {
            std::size_t next = next_free[i];
            next_free[i] = root;
            i = next;
        }
        return root;
    };
    auto index_of = [&](std::uint64_t point) {
        return std::size_t(std::lower_bound(points.begin(), points.end(), point) - points.begin());
    };
    for (const auto& interval : intervals) {
        std::size_t end = index_of(interval.high + 1);
        for (std::size_t i = find(index_of(interval.low)); i < end; i = find(i + 1)) {
            owner[i] = interval.range;
            next_free[i] = i + 1;
        }
    }

    auto& segments = m_segments[length - 1];
    for (std::size_t i = 0; i < segment_count; ++i) {
        if (!segments.empty() && segments.back().range == owner[i])
            continue;
        segments.push_back({std::uint32_t(points[i]), owner[i]});
    }
    // Codes past the last bound belong to no range. A bound of 2^32 (the end
    // of the four-byte codes) needs no closing segment.
    if (points.back() <= 0xFFFFFFFFu && segments.back().range != no_range)
        segments.push_back({std::uint32_t(points.back()), no_range});
}

std::optional<std::size_t> CodeRangeIndex::first_covering(std::string_view code) const {
    if (code.empty() || code.size() > 4)
        return std::nullopt;
    const auto& segments = m_segments[code.size() - 1];
    std::uint32_t value = std::uint32_t(value_of(code));
    auto it = std::upper_bound(segments.begin(), segments.end(), value,
                               [](std::uint32_t key, const Segment& segment) { return key < segment.start; });
    if (it == segments.begin())
        return std::nullopt;
    --it;
    if (it->range == no_range)
        return std::nullopt;
    return it->range;
}

}  // namespace zarn::font

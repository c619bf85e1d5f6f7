#include "pdf/src/table/segment_index.h"

#include "pdf/src/text/numeric.h"

#include "core/src/checked.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zarn::pdf {

namespace {

constexpr double bucket_width = 3.0;
// How near a line's position must lie, and how far past its ends it reaches.
constexpr double slack = 3.0;

// Some line of the buckets key(coordinate) - 1 .. key(coordinate) + 1 within
// `slack` of the coordinate whose extent reaches [lo - slack, hi + slack].
// Every line that near is in those buckets, so this is a scan's answer.
bool any_line_reaching(const SegmentIndex& index, double coordinate, double lo, double hi) {
    std::int64_t key = segment_key(coordinate);
    std::int64_t first_key = core::saturating_add_i64(key, -1);
    std::int64_t last_key = core::saturating_add_i64(key, 1);
    auto first = std::lower_bound(index.keys.begin(), index.keys.end(), first_key);
    for (auto it = first; it != index.keys.end() && *it <= last_key; ++it) {
        const RulingLine& line = index.lines[std::size_t(it - index.keys.begin())];
        if (std::fabs(line.position - coordinate) < slack && line.start <= hi + slack && line.end >= lo - slack)
            return true;
    }
    return false;
}

}  // namespace

std::int64_t segment_key(double value) { return saturating_cast<std::int64_t>(std::round(value / bucket_width)); }

SegmentIndex build_segment_index(std::span<const RulingLine> lines) {
    std::vector<std::int64_t> keys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        keys[i] = segment_key(lines[i].position);
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Merged lines come ordered by position, and so mostly by key already.
    const auto by_key = [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; };
    if (!std::is_sorted(order.begin(), order.end(), by_key))
        std::stable_sort(order.begin(), order.end(), by_key);
    SegmentIndex index;
    index.keys.reserve(lines.size());
    index.lines.reserve(lines.size());
    for (std::size_t i : order) {
        index.keys.push_back(keys[i]);
        index.lines.push_back(lines[i]);
    }
    return index;
}

bool segment_overlaps(const SegmentIndex& index, double coordinate, double lo, double hi) {
    return any_line_reaching(index, coordinate, lo, hi);
}

bool segment_crosses_midpoint(const SegmentIndex& index, double coordinate, double a, double b) {
    double middle = (a + b) * 0.5;
    return any_line_reaching(index, coordinate, middle, middle);
}

}  // namespace zarn::pdf

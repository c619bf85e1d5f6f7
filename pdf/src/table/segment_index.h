// Rule lookup by position: lines bucketed by their position over 3 units, so
// a question about rules within 3 units of a coordinate looks at three
// buckets instead of every line.
#pragma once

#include "pdf/src/table/table_records.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace zarn::pdf {

struct SegmentIndex {
    std::unordered_map<std::int64_t, std::vector<RulingLine>> buckets;
};

SegmentIndex build_segment_index(std::span<const RulingLine> lines);

// A line within 3 units of `coordinate` covering [lo, hi] at least in part
// (3 units of slack at both ends).
bool segment_overlaps(const SegmentIndex& index, double coordinate, double lo, double hi);

// A line within 3 units of `coordinate` passing the midpoint of a and b (3
// units of slack).
bool segment_crosses_midpoint(const SegmentIndex& index, double coordinate, double a, double b);

}  // namespace zarn::pdf

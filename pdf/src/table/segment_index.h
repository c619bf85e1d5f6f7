// Rule lookup by position: lines bucketed by their position over 3 units, so
// a question about rules within 3 units of a coordinate looks at three
// buckets instead of every line.
#pragma once

#include "pdf/src/table/table_records.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// The buckets are kept flat: the lines ordered by bucket key (lines of one
// bucket in input order) beside their keys, so neighbouring buckets are one
// run found by binary search and building costs one sort, not a list per
// bucket.
struct SegmentIndex {
    std::vector<std::int64_t> keys;  // ascending
    std::vector<RulingLine> lines;   // lines[i] has key keys[i]
};

// round(value / 3) as a signed 64-bit integer, saturating; NaN gives 0.
std::int64_t segment_key(double value);

SegmentIndex build_segment_index(std::span<const RulingLine> lines);

// A line within 3 units of `coordinate` covering [lo, hi] at least in part
// (3 units of slack at both ends).
bool segment_overlaps(const SegmentIndex& index, double coordinate, double lo, double hi);

// A line within 3 units of `coordinate` passing the midpoint of a and b (3
// units of slack).
bool segment_crosses_midpoint(const SegmentIndex& index, double coordinate, double a, double b);

}  // namespace zarn::pdf

// The path under construction in device space: each subpath becomes a
// polyline of transformed points, curves flattened. Clipping and path items
// are built from these.
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"

#include "core/src/geometry.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

// One polyline: points[begin, end) of its DevicePolylines.
struct PolylineRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool from_rect = false;  // a re rectangle: its closing edge is implied
};

// The polylines of one path, stored flat so that one scratch value serves
// every painting operator of a run without allocating per operator.
struct DevicePolylines {
    std::vector<core::Point> points;
    std::vector<PolylineRange> lines;  // each has 2 or more points
    bool truncated = false;  // the point budget cut the path short

    std::span<const core::Point> line(const PolylineRange& range) const {
        return std::span<const core::Point>(points).subspan(range.begin, range.end - range.begin);
    }
};

// Rebuilds `out` from `ops` with every point mapped through `ctm`. A
// polyline ends at a MoveTo, a ClosePath (which first repeats its first
// point unless the last point already lies within 1e-6 of it) or a Rect
// (which is a polyline of its own four corners); polylines of fewer than two
// points are discarded. At most `max_points` points are kept: the walk stops
// at the operation that would pass them, keeping the polylines made so far
// and the part of the current one that fits (a Rect is kept whole or not at
// all), and sets `truncated`.
void build_device_polylines(std::span<const SubpathOp> ops, const core::Transform& ctm, std::size_t max_points,
                            DevicePolylines& out);

// Appends the points of the cubic Bézier p0 p1 p2 p3 after p0 (p0 itself is
// not appended), subdividing in halves until both control points lie within
// half a unit of the chord, the chord is shorter than 1e-5 or `depth`
// reaches 8. A curve therefore gives between 1 and 256 points.
void flatten_cubic_adaptive(std::vector<core::Point>& out, unsigned depth, core::Point p0, core::Point p1,
                            core::Point p2, core::Point p3);

// The polylines as separate point lists holding at most `max_points` points
// in all: a polyline that would pass the count keeps the points that fit
// (when they are two or more) and the rest are dropped. `cut` tells whether
// anything was dropped.
std::vector<std::vector<core::Point>> polyline_lists(const DevicePolylines& polylines, std::size_t max_points,
                                                     bool& cut);

}  // namespace zarn::pdf

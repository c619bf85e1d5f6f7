#include "render/src/rasterizer.h"

#include "render/src/convert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::render {

namespace {

// Bitmaps beyond these are not glyphs anyone can read; they come from
// broken outlines or absurd sizes.
constexpr std::int64_t max_bitmap_height = 8500;
constexpr std::int64_t max_bitmap_width = 25500;

// Points one quadratic segment may add. The count grows with the fourth
// root of the segment's bend; a segment that fits inside the largest bitmap
// needs fewer than 500, so the cap only bounds the work spent on outlines
// that the size check rejects anyway.
constexpr std::uint64_t max_quadratic_points = 1024;

struct DeviceMap {
    double scale = 1;
    double x_offset = 0;
    double y_offset = 0;

    PixelPoint operator()(double x, double y) const { return {x_offset + x * scale, y_offset - y * scale}; }
    PixelPoint operator()(const font::OutlinePoint& p) const { return (*this)(p.x, p.y); }
};

PixelPoint midpoint_of(const font::OutlinePoint& a, const font::OutlinePoint& b, const DeviceMap& map) {
    return map((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Without hypot's guard against overflow, which costs a tenth of a text
// page's rasterising: device coordinates are far below where squares
// overflow.
double distance(PixelPoint a, PixelPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

PixelPoint lerp(PixelPoint a, PixelPoint b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

// Appends the quadratic from the last point through control c to b as
// evenly spaced points of the curve, as many as its bend asks for.
void flatten_quadratic(std::vector<PixelPoint>& points, PixelPoint c, PixelPoint b) {
    const PixelPoint a = points.back();
    const double bend_x = a.x - 2 * c.x + b.x;
    const double bend_y = a.y - 2 * c.y + b.y;
    const double bend = bend_x * bend_x + bend_y * bend_y;
    if (bend < 0.025) {
        points.push_back(b);
        return;
    }
    const std::uint64_t count = std::min(sample_index(std::floor(std::sqrt(std::sqrt(3 * bend)))),
                                         max_quadratic_points);
    const double step = 1.0 / double(count + 1);
    double t = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        t += step;
        points.push_back(lerp(lerp(a, c, t), lerp(c, b, t), t));
    }
    points.push_back(b);
}

// Edges are kept in single precision between flattening and scanning, so
// that the box and the edges agree to the bit.
struct FloatEdge {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

// Doubles beyond the float range become infinities rather than undefined
// conversions.
float to_float(double v) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (v > largest)
        return std::numeric_limits<float>::infinity();
    if (v < -largest)
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

struct FloatBox {
    float min_x = std::numeric_limits<float>::infinity();
    float min_y = std::numeric_limits<float>::infinity();
    float max_x = -std::numeric_limits<float>::infinity();
    float max_y = -std::numeric_limits<float>::infinity();

    // A value that is not a number never replaces one that is.
    void add(float x, float y) {
        if (x < min_x)
            min_x = x;
        if (x > max_x)
            max_x = x;
        if (y < min_y)
            min_y = y;
        if (y > max_y)
            max_y = y;
    }

    // Whether the bitmap of a box holding this one would be too large: the
    // box only grows, so an outline can be dropped as soon as this holds.
    bool too_large() const {
        const std::int64_t w = std::int64_t(ceil_i32(max_x)) - floor_i32(min_x);
        const std::int64_t h = std::int64_t(ceil_i32(max_y)) - floor_i32(min_y);
        return (min_x <= max_x && w > max_bitmap_width) || (min_y <= max_y && h > max_bitmap_height);
    }
};

// The contour as a closed polyline in device pixels (the closing edge is
// implied), starting at its first on-curve point, or at the midpoint of
// its last and first points when all are off the curve. Every point goes
// into `box`; false as soon as the box is too large for a bitmap, so that
// a hostile outline costs one segment's points at most.
bool flatten_contour(const std::vector<font::OutlinePoint>& contour, OutlineCurves curves, const DeviceMap& map,
                     std::vector<PixelPoint>& points, FloatBox& box) {
    points.clear();
    const std::size_t n = contour.size();
    if (n == 0)
        return true;
    const auto first_on = std::find_if(contour.begin(), contour.end(),
                                       [](const font::OutlinePoint& p) { return p.on_curve; });
    std::size_t index = 0;
    if (first_on != contour.end()) {
        const std::size_t k = std::size_t(first_on - contour.begin());
        points.push_back(map(contour[k]));
        index = (k + 1) % n;
    } else {
        points.push_back(midpoint_of(contour[n - 1], contour[0], map));
    }

    std::size_t boxed = 0;
    const auto box_new_points = [&] {
        for (; boxed < points.size(); ++boxed)
            box.add(to_float(points[boxed].x), to_float(points[boxed].y));
        return !box.too_large();
    };
    std::size_t consumed = 0;
    while (consumed < n) {
        if (!box_new_points())
            return false;
        const font::OutlinePoint& p = contour[index];
        const font::OutlinePoint& q = contour[(index + 1) % n];
        if (p.on_curve) {
            points.push_back(map(p));
            consumed += 1;
            index = (index + 1) % n;
            continue;
        }
        if (q.on_curve) {
            flatten_quadratic(points, map(p), map(q));
            consumed += 2;
            index = (index + 2) % n;
            continue;
        }
        if (curves == OutlineCurves::Cubic) {
            const font::OutlinePoint& r = contour[(index + 2) % n];
            if (r.on_curve) {
                flatten_cubic(points, 0, points.back(), map(p), map(q), map(r));
                consumed += 3;
                index = (index + 3) % n;
                continue;
            }
        }
        // Two control points in a row: the curve passes midway between them.
        flatten_quadratic(points, map(p), midpoint_of(p, q, map));
        consumed += 1;
        index = (index + 1) % n;
    }
    return box_new_points();
}

// The edge relative to (left, top), or nothing for an edge of no height or
// with an end that is not finite (those can add nothing sensible).
std::optional<RasterEdge> raster_edge(const FloatEdge& stored, std::int32_t left, std::int32_t top) {
    const double x0 = double(stored.x0) - left;
    const double y0 = double(stored.y0) - top;
    const double x1 = double(stored.x1) - left;
    const double y1 = double(stored.y1) - top;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return std::nullopt;
    if (std::fabs(y0 - y1) <= std::numeric_limits<double>::epsilon())
        return std::nullopt;
    RasterEdge edge;
    edge.direction = y1 > y0 ? 1.0 : -1.0;
    const bool downward = y1 > y0;
    edge.y_top = downward ? y0 : y1;
    edge.x_top = downward ? x0 : x1;
    edge.y_bottom = downward ? y1 : y0;
    const double x_bottom = downward ? x1 : x0;
    const double dy = edge.y_bottom - edge.y_top;
    edge.dxdy = (x_bottom - edge.x_top) / dy;
    // A tall edge that leans by less than 0.15 pixel per row is a stem side
    // meant to be upright: stand it at a point 30% of the way across from
    // its inner end, so the stem keeps a crisp side.
    if (dy > 3.0 && std::fabs(edge.dxdy) < 0.15) {
        const double low = std::min(x0, x1);
        const double high = std::max(x0, x1);
        const double a = downward ? low : high;
        const double b = downward ? high : low;
        edge.x_top = 0.7 * a + 0.3 * b;
        edge.dxdy = 0;
    }
    return edge;
}

std::uint8_t coverage_byte(double sum) {
    double v = std::fabs(sum);
    if (std::isnan(v))
        return 0;
    v = std::min(v, 1.0);
    const double scaled = double(float(v)) * 255.0 + 0.5;
    return std::uint8_t(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

void flatten_cubic(std::vector<PixelPoint>& points, int depth, PixelPoint p0, PixelPoint p1, PixelPoint p2,
                   PixelPoint p3) {
    const double polygon = distance(p0, p1) + distance(p1, p2) + distance(p2, p3);
    const double chord = distance(p0, p3);
    if (depth <= 15 && polygon * polygon - chord * chord > 0.05 * 0.05) {
        const PixelPoint p01 = lerp(p0, p1, 0.5);
        const PixelPoint p12 = lerp(p1, p2, 0.5);
        const PixelPoint p23 = lerp(p2, p3, 0.5);
        const PixelPoint p012 = lerp(p01, p12, 0.5);
        const PixelPoint p123 = lerp(p12, p23, 0.5);
        const PixelPoint mid = lerp(p012, p123, 0.5);
        flatten_cubic(points, depth + 1, p0, p01, p012, mid);
        flatten_cubic(points, depth + 1, mid, p123, p23, p3);
        return;
    }
    points.push_back(p3);
}

void accumulate_edge_row(std::span<double> accumulation, std::uint32_t width, const RasterEdge& edge,
                         std::int64_t row) {
    const std::int64_t columns = std::min<std::int64_t>(width, std::int64_t(accumulation.size()));
    const double row_top = double(row);
    const double ya = std::max(edge.y_top, row_top);
    const double yb = std::min(edge.y_bottom, row_top + 1);
    const double dy = yb - ya;
    if (!(dy > 0))
        return;
    const double xa = edge.x_top + edge.dxdy * (ya - edge.y_top);
    const double xb = edge.x_top + edge.dxdy * (yb - edge.y_top);
    const double d = dy * edge.direction;
    const double x0 = std::min(xa, xb);
    const double x1 = std::max(xa, xb);
    const std::int64_t i0 = floor_i32(x0);
    const std::int64_t i1 = ceil_i32(x1);
    if (i0 < 0 || i0 >= columns)
        return;
    double* acc = accumulation.data();

    if (i1 <= i0 + 1) {
        // Inside one column: the part of the row's height right of the
        // edge's mean x goes to the next column.
        const double f = (xa + xb) / 2 - std::floor(x0);
        acc[i0] += d * (1 - f);
        if (i0 + 1 < columns)
            acc[i0 + 1] += d * f;
        return;
    }
    const double inv = 1 / (x1 - x0);
    const double a = x0 - std::floor(x0);
    const double b = x1 - std::ceil(x1) + 1;
    const double a0 = 0.5 * inv * (1 - a) * (1 - a);
    const double a1 = 0.5 * inv * b * b;
    acc[i0] += d * a0;
    if (i1 == i0 + 2) {
        if (i0 + 1 < columns)
            acc[i0 + 1] += d * (1 - a0 - a1);
    } else {
        const double c1 = (1.5 - a) * inv;
        if (i0 + 1 < columns)
            acc[i0 + 1] += d * (c1 - a0);
        const std::int64_t last_full = std::min(i1 - 2, columns - 1);
        for (std::int64_t i = std::max<std::int64_t>(i0 + 2, 0); i <= last_full; ++i)
            acc[i] += d * inv;
        if (i1 - 1 >= 0 && i1 - 1 < columns)
            acc[i1 - 1] += d * (1 - (c1 + inv * double(i1 - i0 - 3)) - a1);
    }
    if (i1 >= 0 && i1 < columns)
        acc[i1] += d * a1;
}

std::optional<CoverageBitmap> rasterize_fill(std::span<const std::vector<font::OutlinePoint>> contours,
                                             const StemHints* hints, const font::PsHintParams* params,
                                             OutlineCurves curves, double scale, double x_offset, double y_offset) {
    if (contours.empty() || !(scale > 0) || !std::isfinite(scale))
        return std::nullopt;
    if (hints || params) {
        const Contours fitted = prepare_path(contours, hints, params, scale);
        return rasterize_fill(fitted, nullptr, nullptr, curves, scale, x_offset, y_offset);
    }
    const DeviceMap map{scale, x_offset, y_offset};

    std::vector<FloatEdge> stored;
    FloatBox box;
    std::vector<PixelPoint> points;
    for (const std::vector<font::OutlinePoint>& contour : contours) {
        if (!flatten_contour(contour, curves, map, points, box))
            return std::nullopt;
        if (points.size() < 2)
            continue;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PixelPoint& from = points[i];
            const PixelPoint& to = points[(i + 1) % points.size()];
            stored.push_back({to_float(from.x), to_float(from.y), to_float(to.x), to_float(to.y)});
        }
    }
    // No edge, or none with a number in it: nothing to draw.
    if (stored.empty() || !(box.min_x <= box.max_x) || !(box.min_y <= box.max_y))
        return std::nullopt;

    const std::int32_t left = floor_i32(box.min_x);
    const std::int32_t top = floor_i32(box.min_y);
    const std::int64_t w = std::int64_t(ceil_i32(box.max_x)) - left;
    const std::int64_t h = std::int64_t(ceil_i32(box.max_y)) - top;
    if (h > max_bitmap_height || w > max_bitmap_width)
        return std::nullopt;
    const std::uint32_t width = std::uint32_t(std::max<std::int64_t>(w, 1));
    const std::uint32_t height = std::uint32_t(std::max<std::int64_t>(h, 1));

    std::vector<RasterEdge> edges;
    edges.reserve(stored.size());
    for (const FloatEdge& edge : stored) {
        if (auto raster = raster_edge(edge, left, top))
            edges.push_back(*raster);
    }
    std::stable_sort(edges.begin(), edges.end(),
                     [](const RasterEdge& a, const RasterEdge& b) { return a.y_top < b.y_top; });

    CoverageBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.left = left;
    bitmap.top = top;
    bitmap.coverage.assign(std::uint64_t(width) * height, 0);

    std::vector<double> accumulation(width);
    std::vector<std::size_t> active;
    std::size_t next = 0;
    for (std::uint32_t r = 0; r < height; ++r) {
        while (next < edges.size() && edges[next].y_top < double(r) + 1)
            active.push_back(next++);
        std::erase_if(active, [&](std::size_t i) { return edges[i].y_bottom <= double(r); });
        if (active.empty())
            continue;
        std::fill(accumulation.begin(), accumulation.end(), 0.0);
        for (std::size_t i : active)
            accumulate_edge_row(accumulation, width, edges[i], r);
        std::uint8_t* out = bitmap.coverage.data() + std::uint64_t(r) * width;
        double sum = 0;
        for (std::uint32_t c = 0; c < width; ++c) {
            sum += accumulation[c];
            out[c] = coverage_byte(sum);
        }
    }
    return bitmap;
}

}  // namespace zarn::render

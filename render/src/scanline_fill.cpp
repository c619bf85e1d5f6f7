#include "render/src/scanline_fill.h"

#include "render/src/convert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::render {

namespace {

// One polygon edge that is not horizontal, described from its upper end
// (smaller y).
struct ScanEdge {
    double y_min = 0;
    double y_max = 0;
    double x_at_y_min = 0;
    double dxdy = 0;             // change of x per unit of y
    std::int32_t direction = 0;  // +1 when the edge runs toward larger y, −1 otherwise
};

struct Crossing {
    double x = 0;
    std::int32_t direction = 0;
    std::uint32_t edge = 0;  // position in the edge list
};

// Crossings in x order; equal x keep the order of their edges, which is the
// order a stable sort of crossings collected edge by edge would give.
bool crossing_before(const Crossing& a, const Crossing& b) {
    if (a.x < b.x)
        return true;
    return a.x == b.x && a.edge < b.edge;
}

std::vector<ScanEdge> scan_edges(std::span<const DevicePolygon> polygons) {
    std::vector<ScanEdge> edges;
    for (const DevicePolygon& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        for (std::size_t i = 1; i <= polygon.size(); ++i) {
            const PixelPoint& from = polygon[i - 1];
            const PixelPoint& to = polygon[i % polygon.size()];
            const double x0 = device_coordinate(from.x);
            const double y0 = device_coordinate(from.y);
            const double x1 = device_coordinate(to.x);
            const double y1 = device_coordinate(to.y);
            if (std::fabs(y1 - y0) < 1e-9)
                continue;
            // Crossings carry a 32-bit edge number; no page can use more
            // edges than that, so the rest are left out.
            if (edges.size() == std::numeric_limits<std::uint32_t>::max())
                return edges;
            ScanEdge edge;
            double x_at_y_max = 0;
            if (y1 > y0) {
                edge = {y0, y1, x0, 0, 1};
                x_at_y_max = x1;
            } else {
                edge = {y1, y0, x1, 0, -1};
                x_at_y_max = x0;
            }
            const double height = edge.y_max - edge.y_min;
            edge.dxdy = height > 1e-9 ? (x_at_y_max - edge.x_at_y_min) / height : 0;
            edges.push_back(edge);
        }
    }
    return edges;
}

// The y of sub-scanline j (0 to 3) of pixel row r.
double sub_scanline_y(std::int64_t r, int j) { return double(r) + (j + 0.5) * 0.25; }

// How many sub-scanlines of rows first to end − 1 the edges cross in all:
// sub-scanline s (counted from y = 0) lies at y = (s + 0.5) / 4.
double crossing_count(std::span<const ScanEdge> edges, std::int64_t first, std::int64_t end) {
    double count = 0;
    for (const ScanEdge& edge : edges) {
        const double from = std::max(std::ceil(edge.y_min * 4 - 0.5), double(first) * 4);
        const double to = std::min(std::ceil(edge.y_max * 4 - 0.5), double(end) * 4);
        count += std::max(to - from, 0.0);
    }
    return count;
}

// One pixel row's coverage, one float per column, with the range of
// columns touched since it was last cleared so that a narrow polygon on a
// wide page costs only its own columns.
struct CoverageRow {
    std::vector<float> values;
    std::int64_t touched_begin = 0;
    std::int64_t touched_end = 0;

    explicit CoverageRow(std::uint32_t width) : values(width, 0.0f), touched_begin(width), touched_end(0) {}

    void add(std::int64_t column, double amount) {
        if (column >= std::int64_t(values.size()))
            return;
        values[std::size_t(column)] = float(values[std::size_t(column)] + amount);
        touched_begin = std::min(touched_begin, column);
        touched_end = std::max(touched_end, column + 1);
    }

    // Adds a quarter of the exact horizontal coverage of [a, b].
    void add_span(double a, double b) {
        if (!(a < b))
            return;
        const double width = double(values.size());
        a = std::max(a, 0.0);
        b = std::min(b, width);
        if (a >= b)
            return;
        const std::int64_t i0 = floor_i32(a);
        const std::int64_t i1 = ceil_i32(b);
        if (i0 >= i1)
            return;
        if (i1 == i0 + 1) {
            add(i0, 0.25 * std::clamp(b - a, 0.0, 1.0));
            return;
        }
        add(i0, 0.25 * std::clamp(double(i0 + 1) - a, 0.0, 1.0));
        for (std::int64_t c = i0 + 1; c < i1 - 1; ++c)
            add(c, 0.25);
        add(i1 - 1, 0.25 * std::clamp(b - double(i1 - 1), 0.0, 1.0));
    }

    // Blends the colour into row y of the page by the coverage and clears
    // what was touched.
    void blend_into(PageBuffer& page, std::int64_t y, core::Color color, std::uint8_t alpha) {
        for (std::int64_t c = touched_begin; c < touched_end; ++c) {
            const float v = values[std::size_t(c)];
            values[std::size_t(c)] = 0.0f;
            if (!(v > 0.0f))
                continue;
            // At most 255, since the coverage is held at 1.
            const float weight = std::roundf(std::min(v, 1.0f) * float(alpha));
            if (weight >= 1.0f)
                store_or_blend(page, c, y, color, std::uint8_t(weight));
        }
        touched_begin = std::int64_t(values.size());
        touched_end = 0;
    }
};

// Adds the spans that the sorted crossings of one sub-scanline cover.
void add_spans(CoverageRow& row, std::span<const Crossing> crossings, core::FillRule rule) {
    switch (rule) {
    case core::FillRule::EvenOdd:
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
            row.add_span(crossings[k].x, crossings[k + 1].x);
        return;
    case core::FillRule::NonZeroWinding: {
        std::int64_t winding = 0;
        double open_x = 0;
        for (const Crossing& crossing : crossings) {
            const std::int64_t before = winding;
            winding += crossing.direction;
            if (before == 0 && winding != 0)
                open_x = crossing.x;
            else if (before != 0 && winding == 0)
                row.add_span(open_x, crossing.x);
        }
        return;
    }
    }
}

}  // namespace

void fill_path_scanlines(PageBuffer& page, std::span<const DevicePolygon> polygons, core::FillRule rule,
                         core::Color color, std::uint8_t alpha, std::uint64_t max_crossings) {
    if (alpha == 0 || page.width == 0)
        return;
    const std::vector<ScanEdge> edges = scan_edges(polygons);
    if (edges.empty())
        return;
    double lowest = edges.front().y_min;
    double highest = edges.front().y_max;
    for (const ScanEdge& edge : edges) {
        lowest = std::min(lowest, edge.y_min);
        highest = std::max(highest, edge.y_max);
    }
    const std::int64_t first = std::max<std::int64_t>(floor_i32(lowest), 0);
    const std::int64_t end = std::min<std::int64_t>(ceil_i32(highest), page.height);
    if (end <= first)
        return;
    if (crossing_count(edges, first, end) > double(max_crossings))
        return;

    // Edges bucketed by the first row they can cross: the row of y_min, or
    // the first row for edges that begin above it. An edge beginning at or
    // below the last row never crosses a visited sub-scanline.
    const std::size_t rows = std::size_t(end - first);
    std::vector<std::uint32_t> bucket_begin(rows + 1, 0);
    const auto bucket_of = [&](const ScanEdge& edge) -> std::int64_t {
        const std::int64_t row = floor_i32(edge.y_min);
        return row >= end ? -1 : std::max(row, first) - first;
    };
    for (const ScanEdge& edge : edges) {
        if (const std::int64_t bucket = bucket_of(edge); bucket >= 0)
            ++bucket_begin[std::size_t(bucket) + 1];
    }
    for (std::size_t r = 0; r < rows; ++r)
        bucket_begin[r + 1] += bucket_begin[r];
    std::vector<std::uint32_t> bucketed(bucket_begin[rows]);
    {
        std::vector<std::uint32_t> next(bucket_begin.begin(), bucket_begin.end() - 1);
        for (std::uint32_t i = 0; i < edges.size(); ++i) {
            if (const std::int64_t bucket = bucket_of(edges[i]); bucket >= 0)
                bucketed[next[std::size_t(bucket)]++] = i;
        }
    }

    CoverageRow coverage(page.width);
    std::vector<std::uint32_t> active;
    std::vector<Crossing> crossings;
    for (std::int64_t r = first; r < end; ++r) {
        const std::size_t bucket = std::size_t(r - first);
        for (std::uint32_t k = bucket_begin[bucket]; k < bucket_begin[bucket + 1]; ++k)
            active.push_back(bucketed[k]);
        // An edge ending at or above this row's first sub-scanline crosses
        // none of this row or any later one.
        const double top_y = sub_scanline_y(r, 0);
        std::erase_if(active, [&](std::uint32_t i) { return edges[i].y_max <= top_y; });
        if (active.empty())
            continue;
        for (int j = 0; j < 4; ++j) {
            const double y = sub_scanline_y(r, j);
            crossings.clear();
            for (std::uint32_t i : active) {
                const ScanEdge& edge = edges[i];
                if (edge.y_min <= y && y < edge.y_max)
                    crossings.push_back({edge.x_at_y_min + (y - edge.y_min) * edge.dxdy, edge.direction, i});
            }
            std::sort(crossings.begin(), crossings.end(), crossing_before);
            add_spans(coverage, crossings, rule);
        }
        coverage.blend_into(page, r, color, alpha);
    }
}

}  // namespace zarn::render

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

// A handful of crossings: the usual case of small marks and glyph-sized
// fills.
void insertion_sort(std::vector<Crossing>& crossings) {
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const Crossing moving = crossings[i];
        std::size_t j = i;
        for (; j > 0 && crossing_before(moving, crossings[j - 1]); --j)
            crossings[j] = crossings[j - 1];
        crossings[j] = moving;
    }
}

// Sorts by crossing_before, a strict order (no two crossings share an
// edge), so every sorting method gives the same list. The crossings come in
// the order of the sub-scanline before (see keep_crossing_order), which
// they mostly still have: an insertion sort finishes such a list in one
// pass. A list that turns out far from sorted goes to a general sort, so a
// tangle of edges costs n log n and not n².
void sort_crossings(std::vector<Crossing>& crossings) {
    if (crossings.size() <= 16) {
        insertion_sort(crossings);
        return;
    }
    const std::size_t allowed_moves = 4 * crossings.size();
    std::size_t moves = 0;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const Crossing moving = crossings[i];
        std::size_t j = i;
        for (; j > 0 && crossing_before(moving, crossings[j - 1]); --j)
            crossings[j] = crossings[j - 1];
        crossings[j] = moving;
        moves += i - j;
        if (moves > allowed_moves) {
            std::sort(crossings.begin(), crossings.end(), crossing_before);
            return;
        }
    }
}

// Puts the active edges in the order of the sub-scanline's sorted
// crossings, those that did not cross it after them in their order, so
// that the next sub-scanline collects its crossings nearly sorted.
void keep_crossing_order(std::vector<std::uint32_t>& active, const std::vector<Crossing>& crossings,
                         const std::vector<ScanEdge>& edges, double y, std::vector<std::uint32_t>& reordered) {
    reordered.clear();
    for (const Crossing& crossing : crossings)
        reordered.push_back(crossing.edge);
    for (std::uint32_t i : active) {
        const ScanEdge& edge = edges[i];
        if (!(edge.y_min <= y && y < edge.y_max))
            reordered.push_back(i);
    }
    active.swap(reordered);
}

// Fills the edges of the polygons into `edges`, emptied first.
void scan_edges(std::span<const DevicePolygon> polygons, std::vector<ScanEdge>& edges) {
    edges.clear();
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
                return;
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

// One pixel row's coverage over the columns [origin, origin + width) of
// the page, one float per column, with the range of columns touched since
// it was last cleared. It spans only the polygon's own columns, so that a
// small mark on a wide page costs neither a page-wide buffer nor its
// clearing: a scatter plot fills a hundred thousand of them.
struct CoverageRow {
    std::vector<float>& values;
    std::int64_t origin = 0;
    std::int64_t touched_begin = 0;
    std::int64_t touched_end = 0;

    // Takes `storage` as its zeroed columns; every column touched is zero
    // again after each blend.
    CoverageRow(std::vector<float>& storage, std::int64_t first_column, std::int64_t end_column)
        : values(storage), origin(first_column), touched_begin(end_column), touched_end(first_column) {
        values.assign(std::size_t(end_column - first_column), 0.0f);
    }

    std::int64_t end() const { return origin + std::int64_t(values.size()); }

    void add(std::int64_t column, double amount) {
        if (column < origin || column >= end())
            return;
        float& value = values[std::size_t(column - origin)];
        value = float(value + amount);
        touched_begin = std::min(touched_begin, column);
        touched_end = std::max(touched_end, column + 1);
    }

    // Adds a quarter of the exact horizontal coverage of [a, b].
    void add_span(double a, double b) {
        if (!(a < b))
            return;
        a = std::max(a, double(origin));
        b = std::min(b, double(end()));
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
            float& value = values[std::size_t(c - origin)];
            const float v = value;
            value = 0.0f;
            if (!(v > 0.0f))
                continue;
            // At most 255, since the coverage is held at 1.
            const float weight = std::roundf(std::min(v, 1.0f) * float(alpha));
            if (weight >= 1.0f)
                store_or_blend(page, c, y, color, std::uint8_t(weight));
        }
        touched_begin = end();
        touched_end = origin;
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

// The working lists of one fill, kept per thread between fills: a page of
// many small marks (the markers of a scatter plot) would otherwise spend
// more time allocating them than filling. Lists grown past a few megabytes
// by one large fill are let go afterwards.
struct FillScratch {
    std::vector<ScanEdge> edges;
    std::vector<std::uint32_t> bucket_begin;
    std::vector<std::uint32_t> bucketed;
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> active;
    std::vector<std::uint32_t> reordered;
    std::vector<Crossing> crossings;
    std::vector<float> coverage;

    void release_large() {
        constexpr std::size_t kept_bytes = std::size_t(4) << 20;
        release_if_large(edges, kept_bytes);
        release_if_large(bucket_begin, kept_bytes);
        release_if_large(bucketed, kept_bytes);
        release_if_large(next, kept_bytes);
        release_if_large(active, kept_bytes);
        release_if_large(reordered, kept_bytes);
        release_if_large(crossings, kept_bytes);
        release_if_large(coverage, kept_bytes);
    }

    template <class T>
    static void release_if_large(std::vector<T>& list, std::size_t kept_bytes) {
        if (list.capacity() * sizeof(T) > kept_bytes)
            std::vector<T>().swap(list);
    }
};

// Lets the scratch go once the fill is over, whichever way it returns.
struct ScratchRelease {
    FillScratch& scratch;
    ~ScratchRelease() { scratch.release_large(); }
};

}  // namespace

void fill_path_scanlines(PageBuffer& page, std::span<const DevicePolygon> polygons, core::FillRule rule,
                         core::Color color, std::uint8_t alpha, std::uint64_t max_crossings) {
    if (alpha == 0 || page.width == 0)
        return;
    thread_local FillScratch scratch;
    const ScratchRelease release{scratch};
    std::vector<ScanEdge>& edges = scratch.edges;
    scan_edges(polygons, edges);
    if (edges.empty())
        return;
    double lowest = edges.front().y_min;
    double highest = edges.front().y_max;
    double leftmost = edges.front().x_at_y_min;
    double rightmost = leftmost;
    for (const ScanEdge& edge : edges) {
        lowest = std::min(lowest, edge.y_min);
        highest = std::max(highest, edge.y_max);
        const double x_at_y_max = edge.x_at_y_min + (edge.y_max - edge.y_min) * edge.dxdy;
        leftmost = std::min({leftmost, edge.x_at_y_min, x_at_y_max});
        rightmost = std::max({rightmost, edge.x_at_y_min, x_at_y_max});
    }
    const std::int64_t first = std::max<std::int64_t>(floor_i32(lowest), 0);
    const std::int64_t end = std::min<std::int64_t>(ceil_i32(highest), page.height);
    if (end <= first)
        return;
    // Each edge crosses at most 4 × its height + 1 sub-scanlines; the exact
    // count is needed only when that bound is over the limit.
    double crossing_bound = 0;
    for (const ScanEdge& edge : edges)
        crossing_bound += (edge.y_max - edge.y_min) * 4 + 1;
    if (crossing_bound > double(max_crossings) && crossing_count(edges, first, end) > double(max_crossings))
        return;

    // Edges bucketed by the first row they can cross: the row of y_min, or
    // the first row for edges that begin above it. An edge beginning at or
    // below the last row never crosses a visited sub-scanline.
    const std::size_t rows = std::size_t(end - first);
    std::vector<std::uint32_t>& bucket_begin = scratch.bucket_begin;
    bucket_begin.assign(rows + 1, 0);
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
    std::vector<std::uint32_t>& bucketed = scratch.bucketed;
    bucketed.resize(bucket_begin[rows]);
    {
        std::vector<std::uint32_t>& next = scratch.next;
        next.assign(bucket_begin.begin(), bucket_begin.end() - 1);
        for (std::uint32_t i = 0; i < edges.size(); ++i) {
            if (const std::int64_t bucket = bucket_of(edges[i]); bucket >= 0)
                bucketed[next[std::size_t(bucket)]++] = i;
        }
    }

    // Every crossing lies between the edges' ends; a column more on each
    // side takes in rounding in the crossings' x.
    const std::int64_t first_column = std::clamp<std::int64_t>(std::int64_t(floor_i32(leftmost)) - 1, 0, page.width);
    const std::int64_t end_column = std::clamp<std::int64_t>(std::int64_t(ceil_i32(rightmost)) + 1, first_column, page.width);
    CoverageRow coverage(scratch.coverage, first_column, end_column);
    std::vector<std::uint32_t>& active = scratch.active;
    active.clear();
    std::vector<Crossing>& crossings = scratch.crossings;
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
            sort_crossings(crossings);
            add_spans(coverage, crossings, rule);
            // Small lists sort quickly in any order.
            if (crossings.size() > 16)
                keep_crossing_order(active, crossings, edges, y, scratch.reordered);
        }
        coverage.blend_into(page, r, color, alpha);
    }
}

}  // namespace zarn::render

#include "render/src/pattern.h"

#include "render/src/convert.h"
#include "render/src/crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zarn::render {

namespace {

constexpr core::Color mid_grey{128, 128, 128};
constexpr int sub_scanlines = 4;
constexpr float sub_scanline_weight = 0.25f;

struct PatternEdge {
    double top = 0;  // pixels, top < bottom
    double bottom = 0;
    double x_top = 0;
    double slope = 0;  // x per unit of y
    int winding = 0;   // +1 running down the page image
};

void add_edge(std::vector<PatternEdge>& edges, PixelPoint a, PixelPoint b) {
    if (std::fabs(b.y - a.y) < 1e-9)
        return;
    const bool downward = a.y < b.y;
    const PixelPoint& upper = downward ? a : b;
    const PixelPoint& lower = downward ? b : a;
    edges.push_back({upper.y, lower.y, upper.x, (lower.x - upper.x) / (lower.y - upper.y), downward ? 1 : -1});
}

// Adds a quarter of the span's overlap with every column it meets, after
// cutting it to the page; `touched` grows to the columns written.
void add_span(std::vector<float>& accumulator, double xa, double xb, std::int64_t& touched_begin,
              std::int64_t& touched_end) {
    const double a = std::max(xa, 0.0);
    const double b = std::min(xb, double(accumulator.size()));
    if (!(a < b))
        return;
    const std::int64_t first = floor_i32(a);
    const std::int64_t end = ceil_i32(b);
    for (std::int64_t c = first; c < end; ++c) {
        const double overlap = std::min(b, double(c + 1)) - std::max(a, double(c));
        accumulator[std::size_t(c)] += sub_scanline_weight * float(overlap);
    }
    touched_begin = std::min(touched_begin, first);
    touched_end = std::max(touched_end, end);
}

}  // namespace

void fill_pattern(PageBuffer& page, const core::PaintPattern& pattern, const PageGeometry& geometry) {
    if (pattern.alpha == 0 || pattern.fill_subpaths.empty() || page.width == 0 || page.height == 0)
        return;

    std::vector<PatternEdge> edges;
    std::vector<PixelPoint> points;
    for (const core::Subpath& subpath : pattern.fill_subpaths) {
        if (subpath.size() < 3)
            continue;
        points.clear();
        for (const core::Point& point : subpath) {
            const core::Point on_page = core::transform_point(pattern.ctm_at_paint, point.x, point.y);
            points.push_back(to_pixel(geometry, on_page.x, on_page.y));
        }
        for (std::size_t i = 1; i <= points.size(); ++i)
            add_edge(edges, points[i - 1], points[i % points.size()]);
    }
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    for (const PatternEdge& edge : edges) {
        if (edge.top < top)
            top = edge.top;
        if (edge.bottom > bottom)
            bottom = edge.bottom;
    }
    if (!(top <= bottom))
        return;
    const std::int64_t first_row = std::max<std::int64_t>(floor_i32(top), 0);
    const std::int64_t end_row = std::min<std::int64_t>(ceil_i32(bottom), page.height);
    if (first_row >= end_row)
        return;

    const core::Color color = pattern.fallback_color.value_or(mid_grey);
    const bool even_odd = pattern.fill_rule == core::FillRule::EvenOdd;
    std::vector<float> accumulator(page.width, 0.0f);
    std::vector<Crossing> crossings;
    for (std::int64_t r = first_row; r < end_row; ++r) {
        std::int64_t touched_begin = page.width;
        std::int64_t touched_end = 0;
        for (int s = 0; s < sub_scanlines; ++s) {
            const double y = double(r) + (s + 0.5) * 0.25;
            crossings.clear();
            for (const PatternEdge& edge : edges) {
                if (!(edge.top <= y && y < edge.bottom))
                    continue;
                const double x = edge.x_top + (y - edge.top) * edge.slope;
                if (!std::isnan(x))
                    crossings.push_back({x, edge.winding});
            }
            sort_crossings(crossings);
            if (even_odd) {
                for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                    if (crossings[i].x < crossings[i + 1].x)
                        add_span(accumulator, crossings[i].x, crossings[i + 1].x, touched_begin, touched_end);
                }
                continue;
            }
            int winding = 0;
            double open_x = 0;
            for (const Crossing& crossing : crossings) {
                const int before = winding;
                winding += crossing.winding;
                if (before == 0 && winding != 0)
                    open_x = crossing.x;
                else if (before != 0 && winding == 0 && open_x < crossing.x)
                    add_span(accumulator, open_x, crossing.x, touched_begin, touched_end);
            }
        }
        for (std::int64_t x = touched_begin; x < touched_end; ++x) {
            float& coverage = accumulator[std::size_t(x)];
            const float v = std::clamp(coverage, 0.0f, 1.0f);
            coverage = 0.0f;
            if (!(v > 0))
                continue;
            const float weight = std::clamp(std::round(v * float(pattern.alpha)), 0.0f, 255.0f);
            store_or_blend(page, x, r, color, std::uint8_t(weight));
        }
    }
}

}  // namespace zarn::render

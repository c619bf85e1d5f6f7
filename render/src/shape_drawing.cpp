#include "render/src/shape_drawing.h"

#include "core/src/values.h"
#include "render/src/clip.h"
#include "render/src/convert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace zarn::render {

namespace {

constexpr core::Color black{0, 0, 0};

// Stroke widths in pixels: at least one pixel, also for a width that is not
// a number.
double stroke_width_px(const core::PositionedShape& shape, const PageGeometry& geometry) {
    const double width = shape.line_width * geometry.scale;
    return width >= 1.0 ? width : 1.0;
}

// A band of half width hw around the horizontal line y, from xa to xb; rows
// cut by the band's edges get their covered fraction.
void fill_hband(PageBuffer& page, double y, double xa, double xb, double hw, core::Color color) {
    const std::int64_t first = std::max<std::int64_t>(floor_i32(y - hw), 0);
    const std::int64_t end = std::min<std::int64_t>(ceil_i32(y + hw), page.height);
    for (std::int64_t r = first; r < end; ++r) {
        const double cover = std::clamp(std::min(y + hw, double(r + 1)) - std::max(y - hw, double(r)), 0.0, 1.0);
        if (cover <= 0)
            continue;
        const std::uint8_t alpha = weight_of(cover * 255);
        if (alpha == 0)
            continue;
        fill_span_aa(page, r, xa, xb, color, alpha);
    }
}

void draw_rect(PageBuffer& page, const core::PositionedShape& shape, const core::RectShape& rect,
               const PageGeometry& geometry) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height))
        return;
    const double dx = pixel_x(geometry, rect.x);
    const double dy = (geometry.page_top - rect.y - rect.height) * geometry.scale;
    // At least one pixel each way, so hairline rules stay visible.
    const double x1 = dx + std::max(rect.width * geometry.scale, 1.0);
    const double y1 = dy + std::max(rect.height * geometry.scale, 1.0);

    if (shape.filled && x1 > dx && y1 > dy && shape.fill_alpha > 0) {
        const core::Color color = shape.fill_color.value_or(black);
        const std::int64_t first = std::max<std::int64_t>(floor_i32(dy), 0);
        const std::int64_t end = std::min<std::int64_t>(ceil_i32(y1), page.height);
        for (std::int64_t r = first; r < end; ++r) {
            const double cover = std::clamp(std::min(y1, double(r + 1)) - std::max(dy, double(r)), 0.0, 1.0);
            if (cover <= 0)
                continue;
            const std::uint8_t alpha = weight_of(cover * shape.fill_alpha);
            if (alpha == 0)
                continue;
            fill_span_aa(page, r, dx, x1, color, alpha);
        }
    }

    if (!shape.stroked)
        return;
    const core::Color color = shape.stroke_color.value_or(black);
    const double lw = stroke_width_px(shape, geometry);
    const double hw = std::max(lw * 0.5, 0.5);
    const double xa = std::min(dx, x1);
    const double xb = std::max(dx, x1);
    if (xa < xb) {
        fill_hband(page, dy, xa, xb, hw, color);
        fill_hband(page, y1, xa, xb, hw, color);
    }
    fill_vband_aa(page, color, dx, dy, y1, lw);
    fill_vband_aa(page, color, x1, dy, y1, lw);
}

// Sets the pixels of rows [y_first, y_last] and columns [x_first, x_last],
// both inclusive, that lie on the page.
void set_block(PageBuffer& page, std::int64_t x_first, std::int64_t x_last, std::int64_t y_first,
               std::int64_t y_last, core::Color color) {
    x_first = std::max<std::int64_t>(x_first, 0);
    x_last = std::min<std::int64_t>(x_last, std::int64_t(page.width) - 1);
    y_first = std::max<std::int64_t>(y_first, 0);
    y_last = std::min<std::int64_t>(y_last, std::int64_t(page.height) - 1);
    for (std::int64_t y = y_first; y <= y_last; ++y) {
        for (std::int64_t x = x_first; x <= x_last; ++x)
            store_or_blend(page, x, y, color, 255);
    }
}

// A hard-edged line from (x1, y1) to (x2, y2), both ends included, stamped
// with a brush `width` pixels across its major axis.
//
// The points are those of the classic integer walk (error e = dx − dy; on
// each step x moves when 2e ≥ −dy and y when 2e ≤ dx). Along the major
// axis the walk moves every step, and after k steps the minor axis has
// moved floor((2k·minor + major) / (2·major)) times, so the steps that land
// on the page are computed directly: a line from far off the page costs no
// more than one that starts on it.
void draw_brush_line(PageBuffer& page, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                     std::int64_t width, core::Color color) {
    const std::int64_t lo = (width - 1) / 2;
    const std::int64_t hi = width / 2;
    if (y1 == y2) {
        set_block(page, std::min(x1, x2), std::max(x1, x2), y1 - lo, y1 + hi, color);
        return;
    }
    if (x1 == x2) {
        set_block(page, x1 - lo, x1 + hi, std::min(y1, y2), std::max(y1, y2), color);
        return;
    }
    const std::int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const std::int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
    const std::int64_t sx = x2 > x1 ? 1 : -1;
    const std::int64_t sy = y2 > y1 ? 1 : -1;
    // With dx > dy the brush lies across x and x moves every step;
    // otherwise it lies across y, and y moves every step.
    const bool x_major = dx > dy;
    const std::int64_t major = x_major ? dx : dy;
    const std::int64_t minor = x_major ? dy : dx;
    const std::int64_t major_start = x_major ? x1 : y1;
    const std::int64_t major_step = x_major ? sx : sy;
    const std::int64_t major_size = x_major ? page.width : page.height;

    // Steps k in [0, major] whose major coordinate lies on the page.
    std::int64_t k_first = 0;
    std::int64_t k_last = major;
    if (major_step > 0) {
        k_first = std::max<std::int64_t>(k_first, -major_start);
        k_last = std::min<std::int64_t>(k_last, major_size - 1 - major_start);
    } else {
        k_first = std::max<std::int64_t>(k_first, major_start - (major_size - 1));
        k_last = std::min<std::int64_t>(k_last, major_start);
    }
    for (std::int64_t k = k_first; k <= k_last; ++k) {
        const auto moved = std::int64_t((__int128(2) * k * minor + major) / (__int128(2) * major));
        if (x_major) {
            const std::int64_t x = x1 + sx * k;
            const std::int64_t y = y1 + sy * moved;
            set_block(page, x, x, y - lo, y + hi, color);
        } else {
            const std::int64_t x = x1 + sx * moved;
            const std::int64_t y = y1 + sy * k;
            set_block(page, x - lo, x + hi, y, y, color);
        }
    }
}

void draw_line(PageBuffer& page, const core::PositionedShape& shape, const core::LineShape& line,
               const PageGeometry& geometry) {
    if (!shape.stroked)
        return;
    const core::Color color = shape.stroke_color.value_or(black);
    const double lw = stroke_width_px(shape, geometry);
    const PixelPoint a = to_pixel(geometry, line.x1, line.y1);
    const PixelPoint b = to_pixel(geometry, line.x2, line.y2);
    if (std::fabs(a.y - b.y) < 0.001) {
        const double xa = std::min(a.x, b.x);
        const double xb = std::max(a.x, b.x);
        if (xa < xb)
            fill_hband(page, a.y, xa, xb, std::max(lw * 0.5, 0.5), color);
        return;
    }
    if (std::fabs(a.x - b.x) < 0.001) {
        fill_vband_aa(page, color, a.x, a.y, b.y, lw);
        return;
    }
    draw_brush_line(page, trunc_i32(a.x), trunc_i32(a.y), trunc_i32(b.x), trunc_i32(b.y),
                    std::max<std::int64_t>(trunc_i32(lw), 1), color);
}

struct PolygonEdge {
    std::int32_t y_start = 0;  // first row, from the upper end
    std::int32_t y_end = 0;    // row past the last, from the lower end
    double x = 0;              // x at row y_start
    double slope = 0;          // x per row
    int direction = 0;         // +1 running down the image, −1 up
};

struct Crossing {
    double x = 0;
    int direction = 0;
};

// The edge from a to b (pixels) on the rows its ends truncate to, or
// nothing when both ends truncate to the same row.
std::optional<PolygonEdge> polygon_edge(PixelPoint a, PixelPoint b) {
    const std::int32_t row_a = trunc_i32(a.y);
    const std::int32_t row_b = trunc_i32(b.y);
    if (row_a == row_b)
        return std::nullopt;
    const bool downward = row_a < row_b;
    const PixelPoint& upper = downward ? a : b;
    PolygonEdge edge;
    edge.y_start = downward ? row_a : row_b;
    edge.y_end = downward ? row_b : row_a;
    edge.direction = downward ? 1 : -1;
    edge.slope = std::fabs(b.y - a.y) > 1e-10 ? (b.x - a.x) / (b.y - a.y) : 0.0;
    edge.x = upper.x + (double(edge.y_start) - upper.y) * edge.slope;
    return edge;
}

void add_edge(std::vector<PolygonEdge>& edges, PixelPoint a, PixelPoint b, std::int64_t page_height) {
    const std::optional<PolygonEdge> edge = polygon_edge(a, b);
    if (!edge || edge->y_start >= page_height || edge->y_end < 0)
        return;
    edges.push_back(*edge);
}

// Sorts by x, keeping equal values in order. A crossing whose x is not a
// number does not compare with anything, so it stays where it is and the
// crossings on either side of it are sorted separately.
void sort_crossings(std::vector<Crossing>& crossings) {
    const auto by_x = [](const Crossing& a, const Crossing& b) { return a.x < b.x; };
    auto begin = crossings.begin();
    while (begin != crossings.end()) {
        auto end = std::find_if(begin, crossings.end(), [](const Crossing& c) { return std::isnan(c.x); });
        std::stable_sort(begin, end, by_x);
        begin = end == crossings.end() ? end : end + 1;
    }
}

void draw_polygon(PageBuffer& page, const core::PositionedShape& shape, const core::PolygonShape& polygon,
                  const PageGeometry& geometry) {
    if (!shape.filled)
        return;
    std::vector<PolygonEdge> edges;
    for (const core::Subpath& subpath : polygon.subpaths) {
        if (subpath.size() < 2)
            continue;
        for (std::size_t i = 0; i < subpath.size(); ++i) {
            const core::Point& from = subpath[i];
            const core::Point& to = subpath[(i + 1) % subpath.size()];
            add_edge(edges, to_pixel(geometry, from.x, from.y), to_pixel(geometry, to.x, to.y), page.height);
        }
    }
    if (edges.empty())
        return;
    std::stable_sort(edges.begin(), edges.end(),
                     [](const PolygonEdge& a, const PolygonEdge& b) { return a.y_start < b.y_start; });

    std::int64_t last_end = 0;
    for (const PolygonEdge& edge : edges)
        last_end = std::max<std::int64_t>(last_end, edge.y_end);
    const std::int64_t first_row = std::max<std::int64_t>(edges.front().y_start, 0);
    const std::int64_t end_row = std::min<std::int64_t>(page.height, last_end);

    const core::Color color = shape.fill_color.value_or(black);
    const bool even_odd = polygon.fill_rule == core::FillRule::EvenOdd;
    // Edges that span the current row, in sorted order: an edge joins when
    // the rows reach its start and leaves past its end.
    std::vector<std::size_t> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    for (std::int64_t r = first_row; r < end_row; ++r) {
        while (next < edges.size() && edges[next].y_start <= r)
            active.push_back(next++);
        std::erase_if(active, [&](std::size_t i) { return edges[i].y_end <= r; });
        crossings.clear();
        for (std::size_t i : active) {
            const PolygonEdge& edge = edges[i];
            crossings.push_back({edge.x + double(r - edge.y_start) * edge.slope, edge.direction});
        }
        sort_crossings(crossings);
        if (even_odd) {
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                fill_span_aa(page, r, crossings[i].x, crossings[i + 1].x, color, shape.fill_alpha);
            continue;
        }
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            if (winding != 0)
                fill_span_aa(page, r, crossings[i].x, crossings[i + 1].x, color, shape.fill_alpha);
        }
    }
}

// The box of a polygon's points together with every crossing its scan can
// produce. A crossing is taken at the top edge of the edge's first row,
// above the upper end, so a nearly flat edge that crosses a row boundary
// reaches far beyond the points; a crossing that is not a number draws
// from column 0.
PixelBounds polygon_bounds(const core::PolygonShape& polygon, const PageGeometry& geometry) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    PixelBounds bounds{inf, inf, -inf, -inf};
    const auto add = [&](double x, double y) {
        bounds.min_x = std::min(bounds.min_x, x);
        bounds.min_y = std::min(bounds.min_y, y);
        bounds.max_x = std::max(bounds.max_x, x);
        bounds.max_y = std::max(bounds.max_y, y);
    };
    const auto crossing_x = [](double x) { return std::isnan(x) ? 0.0 : x; };
    for (const core::Subpath& subpath : polygon.subpaths) {
        for (std::size_t i = 0; i < subpath.size(); ++i) {
            const PixelPoint a = to_pixel(geometry, subpath[i].x, subpath[i].y);
            add(a.x, a.y);
            if (subpath.size() < 2)
                continue;
            const core::Point& next = subpath[(i + 1) % subpath.size()];
            const std::optional<PolygonEdge> edge = polygon_edge(a, to_pixel(geometry, next.x, next.y));
            if (!edge)
                continue;
            const double last_x = edge->x + double(std::int64_t(edge->y_end) - 1 - edge->y_start) * edge->slope;
            add(crossing_x(edge->x), edge->y_start);
            add(crossing_x(last_x), edge->y_end);
        }
    }
    return bounds;
}

void draw_unmasked(PageBuffer& page, const core::PositionedShape& shape, const PageGeometry& geometry) {
    std::visit(core::Overloaded{
                   [&](const core::RectShape& rect) { draw_rect(page, shape, rect, geometry); },
                   [&](const core::LineShape& line) { draw_line(page, shape, line, geometry); },
                   [&](const core::PolygonShape& polygon) { draw_polygon(page, shape, polygon, geometry); },
               },
               shape.kind.value);
}

}  // namespace

bool is_left_out(const core::PositionedShape& shape) {
    const auto* rect = std::get_if<core::RectShape>(&shape.kind.value);
    if (!rect || !shape.filled || !(rect->width * rect->height > 5000))
        return false;
    if (!shape.fill_color)
        return true;
    const core::Color& c = *shape.fill_color;
    return c.r < 30 && c.g < 30 && c.b < 30;
}

PixelBounds shape_pixel_bounds(const core::PositionedShape& shape, const PageGeometry& geometry) {
    return std::visit(
        core::Overloaded{
            [&](const core::RectShape& rect) {
                // A negative width or height still draws at the corner
                // (x, y), one pixel wide: order the corners.
                const double x = pixel_x(geometry, rect.x);
                const double y = (geometry.page_top - rect.y - rect.height) * geometry.scale;
                const double x_end = x + rect.width * geometry.scale;
                const double y_end = y + rect.height * geometry.scale;
                return PixelBounds{std::min(x, x_end), std::min(y, y_end), std::max(x, x_end), std::max(y, y_end)};
            },
            [&](const core::LineShape& line) {
                // The hard-edged line takes a coordinate that is not a
                // number as 0.
                const auto number = [](double v) { return std::isnan(v) ? 0.0 : v; };
                const PixelPoint a = to_pixel(geometry, line.x1, line.y1);
                const PixelPoint b = to_pixel(geometry, line.x2, line.y2);
                return PixelBounds{std::min(number(a.x), number(b.x)), std::min(number(a.y), number(b.y)),
                                   std::max(number(a.x), number(b.x)), std::max(number(a.y), number(b.y))};
            },
            [&](const core::PolygonShape& polygon) { return polygon_bounds(polygon, geometry); },
        },
        shape.kind.value);
}

void draw_positioned_shape(PageBuffer& page, const core::PositionedShape& shape, const PageGeometry& geometry) {
    if (is_left_out(shape))
        return;
    if (shape.active_clips.empty() && shape.active_soft_masks.empty()) {
        draw_unmasked(page, shape, geometry);
        return;
    }
    const PixelBounds bounds = shape_pixel_bounds(shape, geometry);
    const PixelBox box = masking_box(bounds.min_x, bounds.min_y, bounds.max_x, bounds.max_y, shape.line_width,
                                     geometry.scale, page.width, page.height);
    // The box holds everything the shape draws: when none of it is on the
    // page, there is nothing to draw or mask.
    if (box.empty())
        return;
    const std::optional<PageMask> clip = build_clip_mask(shape.active_clips, geometry, box);
    const std::optional<PageMask> soft = build_soft_mask(shape.active_soft_masks, geometry, box);
    const std::vector<std::uint8_t> saved = save_box(page, box);
    draw_unmasked(page, shape, geometry);
    apply_shape_masks(page, box, saved, clip, soft);
}

}  // namespace zarn::render

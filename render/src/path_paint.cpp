#include "render/src/path_paint.h"

#include "core/src/values.h"
#include "render/src/clip.h"
#include "render/src/convert.h"
#include "render/src/path_dashes.h"
#include "render/src/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarn::render {

namespace {

PixelPoint midpoint(PixelPoint a, PixelPoint b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

double distance(PixelPoint a, PixelPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Whether the control points lie within a quarter pixel of the chord (or,
// for a chord of no length, of its ends). Being near the chord's line is not
// enough: control points in line with the chord but beyond its ends make the
// curve run past them and back, which a stroke shows, so they must also lie
// within a quarter pixel of the chord's extent.
bool is_flat(PixelPoint p0, PixelPoint p1, PixelPoint p2, PixelPoint p3) {
    const double hx = p3.x - p0.x;
    const double hy = p3.y - p0.y;
    const double chord_squared = hx * hx + hy * hy;
    if (chord_squared < 1e-20)
        return std::max(distance(p1, p0), distance(p2, p3)) <= 0.25;
    const double cross1 = hx * (p1.y - p0.y) - hy * (p1.x - p0.x);
    const double cross2 = hx * (p2.y - p0.y) - hy * (p2.x - p0.x);
    if (std::max(cross1 * cross1 / chord_squared, cross2 * cross2 / chord_squared) > 0.0625)
        return false;
    // Positions along the chord, in chord lengths times the chord length.
    const double margin = 0.25 * std::sqrt(chord_squared);
    const double along1 = hx * (p1.x - p0.x) + hy * (p1.y - p0.y);
    const double along2 = hx * (p2.x - p0.x) + hy * (p2.y - p0.y);
    return std::min(along1, along2) >= -margin && std::max(along1, along2) <= chord_squared + margin;
}

// Subdivides until flat or 18 levels deep, while the list stays within
// `limit` points. Each piece still to come adds at least one point, and at
// most `depth` second halves wait above this one, so splitting only while
// size + depth + 2 ≤ limit keeps the list within the limit, with p3 last.
void subdivide_cubic(std::vector<PixelPoint>& points, int depth, PixelPoint p0, PixelPoint p1, PixelPoint p2,
                     PixelPoint p3, std::size_t limit) {
    if (depth > 17 || points.size() + std::size_t(depth) + 2 > limit || is_flat(p0, p1, p2, p3)) {
        points.push_back(p3);
        return;
    }
    const PixelPoint p01 = midpoint(p0, p1);
    const PixelPoint p12 = midpoint(p1, p2);
    const PixelPoint p23 = midpoint(p2, p3);
    const PixelPoint p012 = midpoint(p01, p12);
    const PixelPoint p123 = midpoint(p12, p23);
    const PixelPoint mid = midpoint(p012, p123);
    subdivide_cubic(points, depth + 1, p0, p01, p012, mid, limit);
    subdivide_cubic(points, depth + 1, mid, p123, p23, p3, limit);
}

class PathFlattener {
public:
    PathFlattener(const core::Transform& ctm, const PageGeometry& geometry) : m_ctm(ctm), m_geometry(geometry) {}

    void move_to(double x, double y) {
        emit_open();
        m_current.clear();
        m_start = {x, y};
        m_user_current = m_start;
        append(device(m_start));
    }

    void line_to(double x, double y) {
        start_if_empty();
        m_user_current = {x, y};
        append(device(m_user_current));
    }

    void curve_to(const core::CurveTo& curve) {
        start_if_empty();
        const PixelPoint p0 = device(m_user_current);
        m_user_current = {curve.ex, curve.ey};
        const PixelPoint p3 = device(m_user_current);
        // Past the path's budget a curve keeps only its end point.
        const std::size_t left = limits::max_path_points - std::min(m_point_count, limits::max_path_points);
        const std::size_t before = m_current.size();
        flatten_path_cubic(m_current, p0, device({curve.c1x, curve.c1y}), device({curve.c2x, curve.c2y}), p3,
                           std::clamp<std::size_t>(left, 1, limits::max_curve_points));
        m_point_count += m_current.size() - before;
    }

    void close() {
        if (!m_current.empty()) {
            const PixelPoint start = device(m_start);
            if (distance(m_current.back(), start) > 1e-6)
                append(start);
        }
        if (m_current.size() >= 2)
            m_subpaths.push_back({std::move(m_current), true});
        m_current.clear();
        m_user_current = m_start;
    }

    std::vector<FlatSubpath> finish() && {
        emit_open();
        return std::move(m_subpaths);
    }

private:
    PixelPoint device(core::Point user) const {
        const core::Point page = core::transform_point(m_ctm, user.x, user.y);
        return {device_coordinate(pixel_x(m_geometry, page.x)), device_coordinate(pixel_y(m_geometry, page.y))};
    }

    void append(PixelPoint point) {
        m_current.push_back(point);
        ++m_point_count;
    }

    // A line or curve with no subpath open starts from the current point.
    void start_if_empty() {
        if (m_current.empty())
            append(device(m_user_current));
    }

    void emit_open() {
        if (m_current.size() >= 2)
            m_subpaths.push_back({std::move(m_current), false});
        m_current.clear();
    }

    core::Transform m_ctm;
    PageGeometry m_geometry;
    std::vector<FlatSubpath> m_subpaths;
    DevicePolygon m_current;
    core::Point m_start;
    core::Point m_user_current;
    std::size_t m_point_count = 0;
};

// The page pixels the path's fill and stroke can change: the box of its
// points, widened by a pixel for the anti-aliased edge and by as far as
// its stroke reaches past them (a miter join the farthest), cut to the page.
PixelBox paint_reach(const std::vector<FlatSubpath>& subpaths, const core::PaintPath& path, double scale,
                     const PageBuffer& page) {
    double min_x = subpaths.front().points.front().x;
    double max_x = min_x;
    double min_y = subpaths.front().points.front().y;
    double max_y = min_y;
    for (const FlatSubpath& subpath : subpaths) {
        for (const PixelPoint& point : subpath.points) {
            min_x = std::min(min_x, point.x);
            max_x = std::max(max_x, point.x);
            min_y = std::min(min_y, point.y);
            max_y = std::max(max_y, point.y);
        }
    }
    double margin = 1;
    if (path.stroke) {
        const core::Transform& ctm = path.ctm;
        const double k = scale * std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
        const double hw = stroke_half_width(path.stroke->line_width, k);
        margin = std::min(hw * std::max(double(path.stroke->miter_limit), 1.5) + 2, limits::max_device_coordinate);
    }
    const auto cut = [](double v, std::uint32_t size) {
        return std::int32_t(std::clamp<double>(v, 0, double(size)));
    };
    return PixelBox{cut(std::floor(min_x - margin), page.width), cut(std::floor(min_y - margin), page.height),
                    cut(std::ceil(max_x + margin), page.width), cut(std::ceil(max_y + margin), page.height)};
}

// The size of polygons on the page: the pixels of their box (grown by
// `reach` on every side), the sub-scanlines their edges cross on the page,
// their points and their length in pixels.
struct PolygonExtent {
    std::uint64_t pixels = 0;
    double crossings = 0;
    std::uint64_t points = 0;
    double length = 0;
};

// Measures polygons one at a time.
class ExtentMeasure {
public:
    explicit ExtentMeasure(const PageBuffer& page) : m_rows(double(page.height)) {}

    void add(std::span<const PixelPoint> polygon) {
        m_extent.points += polygon.size();
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const PixelPoint a = polygon[i];
            const PixelPoint b = polygon[i + 1 < polygon.size() ? i + 1 : 0];
            const double top = std::max(std::min(a.y, b.y), 0.0);
            const double bottom = std::min(std::max(a.y, b.y), m_rows);
            if (bottom > top)
                m_extent.crossings += (bottom - top) * 4 + 1;
            if (i + 1 < polygon.size())
                m_extent.length += distance(a, b);
            if (m_empty) {
                m_x0 = m_x1 = a.x;
                m_y0 = m_y1 = a.y;
                m_empty = false;
            }
            m_x0 = std::min(m_x0, a.x);
            m_x1 = std::max(m_x1, a.x);
            m_y0 = std::min(m_y0, a.y);
            m_y1 = std::max(m_y1, a.y);
        }
    }

    PolygonExtent finish(const PageBuffer& page, double reach) const {
        PolygonExtent extent = m_extent;
        if (!m_empty)
            extent.pixels = covered_pixels(m_x0 - reach, m_y0 - reach, m_x1 + reach, m_y1 + reach, page.width,
                                           page.height);
        return extent;
    }

private:
    double m_rows = 0;
    PolygonExtent m_extent;
    bool m_empty = true;
    double m_x0 = 0;
    double m_y0 = 0;
    double m_x1 = 0;
    double m_y1 = 0;
};

std::uint64_t fill_work(std::span<const DevicePolygon> polygons, const PageBuffer& page) {
    ExtentMeasure measure(page);
    for (const DevicePolygon& polygon : polygons)
        measure.add(polygon);
    const PolygonExtent extent = measure.finish(page, 0);
    return extent.pixels * work_per_pixel + std::uint64_t(extent.crossings) * work_per_crossing +
           extent.points * work_per_point + polygons.size() * work_per_piece;
}

// What stroking costs, judged before the dashes are cut: the box the
// stroke can reach, both sides of every edge, the steps of the dash
// pattern along the path and a piece for every dash (within the limits
// the cutting keeps to) or every subpath of a solid stroke.
std::uint64_t stroke_work(std::span<const FlatSubpath> centre_lines, std::span<const double> entries, double reach,
                          const PageBuffer& page) {
    ExtentMeasure measure(page);
    for (const FlatSubpath& line : centre_lines)
        measure.add(line.points);
    const PolygonExtent extent = measure.finish(page, reach);
    double pieces = double(centre_lines.size());
    double steps = 0;
    double period = 0;
    for (double entry : entries)
        period += std::fabs(entry);
    if (period > 0 && std::isfinite(extent.length)) {
        steps = std::min(extent.length / period * double(entries.size()), double(limits::max_dash_steps));
        pieces = std::min(std::max(steps / 2, pieces), double(limits::max_dashes_per_stroke));
    }
    return extent.pixels * work_per_pixel + std::uint64_t(extent.crossings * 2) * work_per_crossing +
           (extent.points + std::uint64_t(steps)) * work_per_point + std::uint64_t(pieces) * work_per_piece;
}

std::vector<DevicePolygon> polygons_of(const std::vector<FlatSubpath>& subpaths) {
    std::vector<DevicePolygon> polygons;
    polygons.reserve(subpaths.size());
    for (const FlatSubpath& subpath : subpaths)
        polygons.push_back(subpath.points);
    return polygons;
}

// A stroke's measures in pixels.
struct StrokeMeasures {
    double half_width = 0;
    std::vector<double> entries;  // the dash pattern
    double phase = 0;
    double reach = 0;  // how far the stroke reaches past its centre line
};

StrokeMeasures stroke_measures(const core::StrokeStyle& style, const core::Transform& ctm, double scale) {
    const double k = scale * std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
    StrokeMeasures measures;
    measures.half_width = stroke_half_width(style.line_width, k);
    measures.entries.reserve(style.dash_pattern.size());
    for (float entry : style.dash_pattern)
        measures.entries.push_back(double(entry) * k);
    measures.phase = double(style.dash_phase) * k;
    // A square cap reaches √2 of the half width past the line's end, a
    // miter join up to the miter limit of it.
    measures.reach = measures.half_width * std::max(double(style.miter_limit), 1.5) + 2;
    return measures;
}

void stroke_path(PageBuffer& page, const std::vector<FlatSubpath>& subpaths, const core::StrokeStyle& style,
                 const StrokeMeasures& measures) {
    const double hw = measures.half_width;
    const double reach = measures.reach;
    // A straight dash's own box: half the width across it, and a round or
    // square cap's half width along it.
    const double cap_reach = style.line_cap == core::LineCap::Butt ? 0.0 : hw;
    const DashWindow window{-reach, -reach, page.width + reach, page.height + reach, reach, hw, cap_reach};
    const std::optional<std::vector<DevicePolygon>> dashes =
        cut_dashes(subpaths, measures.entries, measures.phase, &window);

    std::vector<DevicePolygon> outlines;
    std::size_t outline_points = 0;
    const auto add_outline = [&](std::span<const PixelPoint> points, bool closed) {
        DevicePolygon outline =
            stroke_polyline(points, closed, style, hw, limits::max_outline_points - outline_points);
        if (outline.size() <= 2)
            return;
        outline_points += outline.size();
        outlines.push_back(std::move(outline));
    };
    if (dashes) {
        for (const DevicePolygon& dash : *dashes)
            add_outline(dash, false);
    } else {
        for (const FlatSubpath& subpath : subpaths)
            add_outline(subpath.points, subpath.closed);
    }
    if (!outlines.empty())
        fill_path_scanlines(page, outlines, core::FillRule::NonZeroWinding, style.color, style.alpha);
}

}  // namespace

void flatten_path_cubic(std::vector<PixelPoint>& points, PixelPoint p0, PixelPoint p1, PixelPoint p2, PixelPoint p3,
                        std::size_t max_points) {
    subdivide_cubic(points, 0, p0, p1, p2, p3, points.size() + std::max<std::size_t>(max_points, 1));
}

std::vector<FlatSubpath> flatten_path(std::span<const core::PathSegment> segments, const core::Transform& ctm,
                                      const PageGeometry& geometry) {
    PathFlattener flattener(ctm, geometry);
    for (const core::PathSegment& segment : segments) {
        std::visit(core::Overloaded{
                       [&](const core::MoveTo& move) { flattener.move_to(move.x, move.y); },
                       [&](const core::LineTo& line) { flattener.line_to(line.x, line.y); },
                       [&](const core::CurveTo& curve) { flattener.curve_to(curve); },
                       [&](const core::ClosePath&) { flattener.close(); },
                   },
                   segment.value);
    }
    return std::move(flattener).finish();
}

double stroke_half_width(double line_width, double k) {
    const double width = line_width * k;
    // Zero, negative and not-a-number widths draw one-pixel hairlines.
    if (!(width >= 1e-6))
        return 0.5;
    return std::min(std::max(width, 1.0) * 0.5, limits::max_device_coordinate);
}

void draw_paint_path(PageBuffer& page, const core::PaintPath& path, const PageGeometry& geometry,
                     PaintBudget& budget) {
    const bool filled = path.fill && path.fill_color;
    if (!filled && !path.stroke)
        return;
    // Flattened once for both the fill and the stroke: the same segments
    // give the same points.
    const std::vector<FlatSubpath> subpaths = flatten_path(path.segments, path.ctm, geometry);
    if (subpaths.empty())
        return;
    const auto draw = [&] {
        if (filled) {
            const std::vector<DevicePolygon> polygons = polygons_of(subpaths);
            if (budget.charge(fill_work(polygons, page)))
                fill_path_scanlines(page, polygons, *path.fill, *path.fill_color, path.fill_alpha);
        }
        if (path.stroke) {
            const StrokeMeasures measures = stroke_measures(*path.stroke, path.ctm, geometry.scale);
            if (budget.charge(stroke_work(subpaths, measures.entries, measures.reach, page)))
                stroke_path(page, subpaths, *path.stroke, measures);
        }
    };
    if (path.clip.empty())
        draw();
    else
        draw_clipped(page, path.clip, geometry, paint_reach(subpaths, path, geometry.scale, page), draw);
}

}  // namespace zarn::render

#include "pdf/src/content/interpreter/path_ops/device_polylines.h"

#include "core/src/values.h"

#include <cmath>

namespace zarn::pdf {

namespace {

inline constexpr unsigned max_flatten_depth = 8;

Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }

Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// Walks the operations with the flat point list; `current` is where the
// polyline being built starts.
class PolylineBuilder {
public:
    PolylineBuilder(const Matrix& ctm, std::size_t max_points, DevicePolylines& out)
        : m_ctm(ctm), m_max_points(max_points), m_out(out) {
        m_out.points.clear();
        m_out.lines.clear();
        m_out.truncated = false;
    }

    // False once the budget is spent.
    bool add(const SubpathOp& op) {
        std::visit(core::Overloaded{
                       [&](const path::MoveTo& move) {
                           finish();
                           m_out.points.push_back(device(move.x, move.y));
                           m_current_point = m_start = {move.x, move.y};
                       },
                       [&](const path::LineTo& line) {
                           m_out.points.push_back(device(line.x, line.y));
                           m_current_point = {line.x, line.y};
                       },
                       [&](const path::CurveTo& curve) {
                           Point from = device(m_current_point.x, m_current_point.y);
                           if (m_out.points.size() == m_current)
                               m_out.points.push_back(from);
                           flatten_cubic_adaptive(m_out.points, 0, from, device(curve.x1, curve.y1),
                                                  device(curve.x2, curve.y2), device(curve.x3, curve.y3));
                           m_current_point = {curve.x3, curve.y3};
                       },
                       [&](const path::ClosePath&) {
                           if (m_out.points.size() > m_current) {
                               Point first = m_out.points[m_current];
                               Point last = m_out.points.back();
                               if (std::abs(first.x - last.x) > 1e-6 || std::abs(first.y - last.y) > 1e-6)
                                   m_out.points.push_back(first);
                           }
                           finish();
                           m_current_point = m_start;
                       },
                       [&](const path::Rect& rect) {
                           finish();
                           if (m_out.points.size() + 4 > m_max_points) {
                               m_out.truncated = true;
                               return;
                           }
                           m_out.points.push_back(device(rect.x, rect.y));
                           m_out.points.push_back(device(rect.x + rect.width, rect.y));
                           m_out.points.push_back(device(rect.x + rect.width, rect.y + rect.height));
                           m_out.points.push_back(device(rect.x, rect.y + rect.height));
                           m_out.lines.push_back({m_current, m_out.points.size(), true});
                           m_current = m_out.points.size();
                           m_current_point = m_start = {rect.x, rect.y};
                       },
                   },
                   op.value);
        if (m_out.points.size() > m_max_points)
            cut();
        return !m_out.truncated;
    }

    void finish() {
        auto& points = m_out.points;
        if (points.size() - m_current >= 2)
            m_out.lines.push_back({m_current, points.size(), false});
        else
            points.resize(m_current);
        m_current = points.size();
    }

private:
    Point device(double x, double y) const { return transform(m_ctm, x, y); }

    // One operation adds at most one curve's points and ends at most one
    // polyline, so only the current polyline and the last finished one can
    // reach past the budget.
    void cut() {
        auto& points = m_out.points;
        m_out.truncated = true;
        points.resize(m_max_points);
        if (m_current < m_max_points)
            return;  // the current polyline keeps what fits
        if (!m_out.lines.empty() && m_out.lines.back().end > m_max_points) {
            PolylineRange& last = m_out.lines.back();
            last.end = m_max_points;
            if (last.end - last.begin < 2) {
                points.resize(last.begin);
                m_out.lines.pop_back();
            }
        }
        m_current = points.size();
    }

    Matrix m_ctm;
    std::size_t m_max_points;
    DevicePolylines& m_out;
    std::size_t m_current = 0;
    Point m_current_point;  // user space
    Point m_start;          // user space
};

}  // namespace

void build_device_polylines(std::span<const SubpathOp> ops, const Matrix& ctm, std::size_t max_points,
                            DevicePolylines& out) {
    PolylineBuilder builder(ctm, max_points, out);
    for (const SubpathOp& op : ops)
        if (!builder.add(op))
            break;
    builder.finish();
}

void flatten_cubic_adaptive(std::vector<Point>& out, unsigned depth, Point p0, Point p1, Point p2, Point p3) {
    if (depth >= max_flatten_depth) {
        out.push_back(p3);
        return;
    }
    Point chord = minus(p3, p0);
    double length_squared = chord.x * chord.x + chord.y * chord.y;
    if (length_squared < 1e-10) {
        out.push_back(p3);
        return;
    }
    // |cross(control − p0, chord)| is the control point's distance from the
    // chord times the chord's length: both within 0.5 of it is flat enough.
    double deviation = std::fmax(std::abs(cross(minus(p1, p0), chord)), std::abs(cross(minus(p2, p0), chord)));
    if (0.25 * length_squared >= deviation * deviation) {
        out.push_back(p3);
        return;
    }
    Point p01 = midpoint(p0, p1);
    Point p12 = midpoint(p1, p2);
    Point p23 = midpoint(p2, p3);
    Point p012 = midpoint(p01, p12);
    Point p123 = midpoint(p12, p23);
    Point middle = midpoint(p012, p123);
    flatten_cubic_adaptive(out, depth + 1, p0, p01, p012, middle);
    flatten_cubic_adaptive(out, depth + 1, middle, p123, p23, p3);
}

std::vector<std::vector<Point>> polyline_lists(const DevicePolylines& polylines, std::size_t max_points, bool& cut) {
    std::vector<std::vector<Point>> lists;
    lists.reserve(polylines.lines.size());
    std::size_t room = max_points;
    cut = false;
    for (const PolylineRange& range : polylines.lines) {
        std::span<const Point> line = polylines.line(range);
        if (line.size() > room) {
            cut = true;
            if (room >= 2)
                lists.emplace_back(line.begin(), line.begin() + std::ptrdiff_t(room));
            break;
        }
        lists.emplace_back(line.begin(), line.end());
        room -= line.size();
    }
    return lists;
}

}  // namespace zarn::pdf

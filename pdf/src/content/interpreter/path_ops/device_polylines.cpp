/*
 * Turns path operations into device-space polylines, with curves flattened to line segments and
 * the total number of points bounded. The points of all polylines lie in one flat list, and each
 * finished polyline is a begin and end index into it. build_device_polylines feeds the operations
 * to a builder until one overruns the bound, then finishes whatever polyline is still open.
 * polyline_lists afterwards copies the ranges into separate vectors, under a bound of its own.
 */
#include "pdf/src/content/interpreter/path_ops/device_polylines.h"

#include "core/src/values.h"

#include <cmath>

namespace zarn::pdf {

namespace {

// Each level halves the curve, so one curve yields at most 2^8 = 256 points.
inline constexpr unsigned max_flatten_depth = 8;

core::Point midpoint(core::Point a, core::Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double cross(core::Point u, core::Point v) { return u.x * v.y - u.y * v.x; }

core::Point minus(core::Point a, core::Point b) { return {a.x - b.x, a.y - b.y}; }

// Walks the operations with the flat point list; `current` is where the
// polyline being built starts.
class PolylineBuilder {
public:
    // Clearing keeps the vectors' capacity, so a caller that passes the same DevicePolylines again
    // reuses its storage.
    PolylineBuilder(const core::Transform& ctm, std::size_t max_points, DevicePolylines& out)
        : m_ctm(ctm), m_max_points(max_points), m_out(out) {
        m_out.points.clear();
        m_out.lines.clear();
        m_out.truncated = false;
    }

    // False once the budget is spent.
    bool add(const SubpathOp& op) {
        std::visit(core::Overloaded{
                       [&](const core::MoveTo& move) {
                           finish();
                           m_out.points.push_back(device(move.x, move.y));
                           m_current_point = m_start = {move.x, move.y};
                       },
                       [&](const core::LineTo& line) {
                           m_out.points.push_back(device(line.x, line.y));
                           m_current_point = {line.x, line.y};
                       },
                       [&](const core::CurveTo& curve) {
                           core::Point from = device(m_current_point.x, m_current_point.y);
                           // After a close or a rectangle no polyline is open and the list lacks
                           // the curve's start. It has to go in first, because
                           // flatten_cubic_adaptive appends only what comes after it.
                           if (m_out.points.size() == m_current)
                               m_out.points.push_back(from);
                           flatten_cubic_adaptive(m_out.points, 0, from, device(curve.c1x, curve.c1y),
                                                  device(curve.c2x, curve.c2y), device(curve.ex, curve.ey));
                           m_current_point = {curve.ex, curve.ey};
                       },
                       [&](const core::ClosePath&) {
                           if (m_out.points.size() > m_current) {
                               core::Point first = m_out.points[m_current];
                               core::Point last = m_out.points.back();
                               // The start is repeated only if the last point is not already
                               // there: (0,0), (10,0), (0,10) gains a fourth point (0,0), while a
                               // path drawn back to its start gains none.
                               if (std::abs(first.x - last.x) > 1e-6 || std::abs(first.y - last.y) > 1e-6)
                                   m_out.points.push_back(first);
                           }
                           finish();
                           m_current_point = m_start;
                       },
                       [&](const core::RectSegment& rect) {
                           finish();
                           // A rectangle goes in whole or not at all: with a bound of 10 and 8
                           // points stored, 8 + 4 is too many, so no corner is added. The return
                           // leaves only this lambda; add then reports false through truncated.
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
        // A single point, such as that of a move followed by another move, makes no line. It is
        // removed from the list so that the next polyline starts where the last one ended.
        if (points.size() - m_current >= 2)
            m_out.lines.push_back({m_current, points.size(), false});
        else
            points.resize(m_current);
        m_current = points.size();
    }

private:
    core::Point device(double x, double y) const { return core::transform_point(m_ctm, x, y); }

    // One operation adds at most one curve's points and ends at most one
    // polyline, so only the current polyline and the last finished one can
    // reach past the budget.
    void cut() {
        auto& points = m_out.points;
        m_out.truncated = true;
        points.resize(m_max_points);
        // With a bound of 10, an open polyline that began at 6 and grew to 14 keeps points 6 to 9,
        // and the final finish records it.
        if (m_current < m_max_points)
            return;  // the current polyline keeps what fits
        // The operation may have finished its polyline before the cut, as a close does. With a
        // bound of 10, a range 6 to 14 becomes 6 to 10; a range 9 to 14 would keep one point, so
        // it is removed along with that point.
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

    core::Transform m_ctm;
    std::size_t m_max_points;
    DevicePolylines& m_out;
    // Equal to the size of the point list while no polyline is open.
    std::size_t m_current = 0;
    core::Point m_current_point;  // user space
    core::Point m_start;          // user space
};

}  // namespace

void build_device_polylines(std::span<const SubpathOp> ops, const core::Transform& ctm, std::size_t max_points,
                            DevicePolylines& out) {
    PolylineBuilder builder(ctm, max_points, out);
    for (const SubpathOp& op : ops)
        if (!builder.add(op))
            break;
    // Records a last polyline that was not closed, and also the part of one that cut left open.
    builder.finish();
}

// Appends the points after p0 and ends with p3; p0 itself is the caller's to add.
void flatten_cubic_adaptive(std::vector<core::Point>& out, unsigned depth, core::Point p0, core::Point p1,
                            core::Point p2, core::Point p3) {
    if (depth >= max_flatten_depth) {
        out.push_back(p3);
        return;
    }
    core::Point chord = minus(p3, p0);
    double length_squared = chord.x * chord.x + chord.y * chord.y;
    if (length_squared < 1e-10) {
        out.push_back(p3);
        return;
    }
    // |cross(control − p0, chord)| is the control point's distance from the
    // chord times the chord's length: both within 0.5 of it is flat enough.
    double deviation = std::fmax(std::abs(cross(minus(p1, p0), chord)), std::abs(cross(minus(p2, p0), chord)));
    // Comparing squares spares the square root. For a chord from (0,0) to (10,0) the left side is
    // 25: a control point at (3,0.4) has a cross product of 4, and 16 passes; one at (3,0.6) has
    // 6, and 36 splits the curve.
    if (0.25 * length_squared >= deviation * deviation) {
        out.push_back(p3);
        return;
    }
    // De Casteljau's construction at the halfway parameter: middle lies on the curve, and the
    // midpoints are the control points of its two halves.
    core::Point p01 = midpoint(p0, p1);
    core::Point p12 = midpoint(p1, p2);
    core::Point p23 = midpoint(p2, p3);
    core::Point p012 = midpoint(p01, p12);
    core::Point p123 = midpoint(p12, p23);
    core::Point middle = midpoint(p012, p123);
    // The first half must go first to keep the points in curve order. It ends by appending middle,
    // which the second half takes as its p0 and does not repeat.
    flatten_cubic_adaptive(out, depth + 1, p0, p01, p012, middle);
    flatten_cubic_adaptive(out, depth + 1, middle, p123, p23, p3);
}

std::vector<std::vector<core::Point>> polyline_lists(const DevicePolylines& polylines, std::size_t max_points,
                                                     bool& cut) {
    std::vector<std::vector<core::Point>> lists;
    lists.reserve(polylines.lines.size());
    std::size_t room = max_points;
    cut = false;
    for (const PolylineRange& range : polylines.lines) {
        std::span<const core::Point> line = polylines.line(range);
        // With a bound of 10, lines of 6 and 7 points give 6 and then the first 4; the lines after
        // that are dropped. If only one point had room, the cut line would be left out altogether.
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

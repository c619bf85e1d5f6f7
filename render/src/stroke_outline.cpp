#include "render/src/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarn::render {

namespace {

PixelPoint operator+(PixelPoint a, PixelPoint b) { return {a.x + b.x, a.y + b.y}; }
PixelPoint operator-(PixelPoint a, PixelPoint b) { return {a.x - b.x, a.y - b.y}; }
PixelPoint operator*(double s, PixelPoint a) { return {s * a.x, s * a.y}; }
double cross(PixelPoint a, PixelPoint b) { return a.x * b.y - a.y * b.x; }
double length(PixelPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// The left normal and unit direction of the segment p → q; both (0, 0)
// when the segment is shorter than 1e-12.
struct SegmentFrame {
    PixelPoint normal;
    PixelPoint direction;
    bool degenerate = true;
};

SegmentFrame frame_of(PixelPoint p, PixelPoint q) {
    const PixelPoint d = q - p;
    const double l = length(d);
    if (!(l >= 1e-12))
        return {};
    return {{-d.y / l, d.x / l}, {d.x / l, d.y / l}, false};
}

// Steps of an arc of the given sweep: about four per pixel of arc length,
// at least 2 and at most 64.
int arc_steps(double sweep, double half_width) {
    const double steps = std::ceil(std::fabs(sweep) * half_width * 4);
    if (!(steps > 2))
        return 2;
    return steps < 64 ? int(steps) : 64;
}

// The points of a half circle of radius hw around c from c + hw·from
// through c + hw·through to c − hw·from, without its two ends.
void append_half_circle(DevicePolygon& side, PixelPoint c, PixelPoint from, PixelPoint through, double hw) {
    const int steps = arc_steps(std::numbers::pi, hw);
    for (int j = 1; j < steps; ++j) {
        const double angle = std::numbers::pi * j / steps;
        side.push_back(c + hw * (std::cos(angle) * from + std::sin(angle) * through));
    }
}

// The join between a segment ending at `p_in` and one starting at `p_out`
// (the same vertex, except at the closing vertex of a closed polyline,
// whose outgoing offsets are taken at its first point).
void join_sides(DevicePolygon& plus, DevicePolygon& minus, core::LineJoin join, PixelPoint p_in, PixelPoint p_out,
                PixelPoint n_in, PixelPoint n_out, double hw, double miter_limit) {
    const double turn = cross(n_in, n_out);
    if (std::fabs(turn) < 1e-9) {
        plus.push_back(p_out + hw * n_out);
        minus.push_back(p_out - hw * n_out);
        return;
    }
    // A left turn (positive cross product) opens on the minus side.
    const bool minus_outer = turn > 0;
    DevicePolygon& outer = minus_outer ? minus : plus;
    DevicePolygon& inner = minus_outer ? plus : minus;
    const double outer_sign = minus_outer ? -1.0 : 1.0;
    inner.push_back(p_in - outer_sign * hw * n_in);
    inner.push_back(p_out - outer_sign * hw * n_out);

    const PixelPoint outer_in = p_in + outer_sign * hw * n_in;
    const PixelPoint outer_out = p_out + outer_sign * hw * n_out;
    outer.push_back(outer_in);
    switch (join) {
    case core::LineJoin::Bevel:
        break;
    case core::LineJoin::Round: {
        const double start = std::atan2(outer_sign * n_in.y, outer_sign * n_in.x);
        double sweep = std::atan2(outer_sign * n_out.y, outer_sign * n_out.x) - start;
        if (sweep > std::numbers::pi)
            sweep -= 2 * std::numbers::pi;
        else if (sweep < -std::numbers::pi)
            sweep += 2 * std::numbers::pi;
        const int steps = arc_steps(sweep, hw);
        for (int j = 1; j < steps; ++j) {
            const double angle = start + sweep * j / steps;
            outer.push_back(p_in + hw * PixelPoint{std::cos(angle), std::sin(angle)});
        }
        break;
    }
    case core::LineJoin::Miter: {
        // The two outer offset lines run along their segments, whose
        // directions are the normals turned back by a quarter: (n.y, −n.x).
        // Their cross product equals `turn`, which is not near 0 here.
        const PixelPoint d_in{n_in.y, -n_in.x};
        const PixelPoint d_out{n_out.y, -n_out.x};
        const double t = cross(outer_out - outer_in, d_out) / turn;
        const PixelPoint tip = outer_in + t * d_in;
        // Within the limit when the tip is no further from the vertex than
        // miter_limit half widths: miter length over line width, the usual
        // 1 / sin(half the angle between the segments).
        if (length(tip - p_in) <= hw * miter_limit)
            outer.push_back(tip);
        break;
    }
    }
    outer.push_back(outer_out);
}

}  // namespace

void stroke_join(DevicePolygon& plus, DevicePolygon& minus, core::LineJoin join, PixelPoint p, PixelPoint n_in,
                 PixelPoint n_out, double half_width, double miter_limit) {
    join_sides(plus, minus, join, p, p, n_in, n_out, half_width, miter_limit);
}

DevicePolygon stroke_polyline(std::span<const PixelPoint> points, bool closed, const core::StrokeStyle& style,
                              double half_width, std::size_t max_points) {
    if (points.size() < 2)
        return {};
    const double hw = half_width;
    const double miter_limit = style.miter_limit;
    DevicePolygon plus;
    DevicePolygon minus;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const SegmentFrame segment = frame_of(points[i], points[i + 1]);
        if (segment.degenerate)
            continue;
        const PixelPoint offset = hw * segment.normal;
        const SegmentFrame incoming = i == 0 ? SegmentFrame{} : frame_of(points[i - 1], points[i]);
        if (incoming.degenerate) {
            plus.push_back(points[i] + offset);
            minus.push_back(points[i] - offset);
        } else {
            join_sides(plus, minus, style.line_join, points[i], points[i], incoming.normal, segment.normal, hw,
                       miter_limit);
        }
        plus.push_back(points[i + 1] + offset);
        minus.push_back(points[i + 1] - offset);
        // A vertex adds at most 69 points (a 64-step round join and the
        // segment's ends), so the sides never pass the limit by more.
        if (plus.size() + minus.size() > max_points)
            return {};
    }
    if (plus.empty() || minus.empty())
        return {};

    const SegmentFrame first = frame_of(points[0], points[1]);
    const SegmentFrame last = frame_of(points[points.size() - 2], points.back());
    DevicePolygon start_cap;
    if (closed) {
        if (!first.degenerate && !last.degenerate)
            join_sides(plus, minus, style.line_join, points.back(), points[0], last.normal, first.normal, hw,
                       miter_limit);
    } else {
        if (!last.degenerate) {
            const PixelPoint end = points.back();
            const PixelPoint offset = hw * last.normal;
            plus.push_back(end + offset);
            switch (style.line_cap) {
            case core::LineCap::Butt:
                break;
            case core::LineCap::ProjectingSquare: {
                const PixelPoint beyond = end + hw * last.direction;
                plus.push_back(beyond + offset);
                plus.push_back(beyond - offset);
                break;
            }
            case core::LineCap::Round:
                append_half_circle(plus, end, last.normal, last.direction, hw);
                plus.push_back(end - offset);
                break;
            }
            minus.push_back(end - offset);
        }
        // The start cap runs from the minus side round to the plus side.
        if (!first.degenerate) {
            const PixelPoint start = points[0];
            const PixelPoint offset = hw * first.normal;
            switch (style.line_cap) {
            case core::LineCap::Butt:
                break;
            case core::LineCap::ProjectingSquare: {
                const PixelPoint before = start - hw * first.direction;
                start_cap.push_back(before - offset);
                start_cap.push_back(before + offset);
                break;
            }
            case core::LineCap::Round:
                append_half_circle(start_cap, start, -1.0 * first.normal, -1.0 * first.direction, hw);
                break;
            }
        }
    }

    if (plus.size() + minus.size() + start_cap.size() > max_points)
        return {};
    DevicePolygon outline;
    outline.reserve(plus.size() + minus.size() + start_cap.size());
    outline.insert(outline.end(), plus.begin(), plus.end());
    outline.insert(outline.end(), minus.rbegin(), minus.rend());
    outline.insert(outline.end(), start_cap.begin(), start_cap.end());
    return outline;
}

}  // namespace zarn::render

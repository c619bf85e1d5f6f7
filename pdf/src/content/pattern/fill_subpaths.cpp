/*
 * Flattens path segments into polygons for filling. Each segment is visited in order and adds
 * points to the builder's current subpath, which moves to the finished polygons at a MoveTo, a
 * ClosePath or the end of the path.
 */
#include "pdf/src/content/pattern/fill_subpaths.h"

#include "core/src/values.h"

#include <cmath>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

// Points on a curve flattened for a fill.
constexpr int curve_points = 8;

core::Point bezier_point(core::Point p0, core::Point c1, core::Point c2, core::Point p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

// start is where a ClosePath returns to, and previous is where the next curve begins; both outlive
// finish_current, which empties only current.
struct SubpathBuilder {
    std::vector<core::Subpath> polygons;
    core::Subpath current;
    core::Point start;
    core::Point previous;

    void finish_current() {
        if (current.size() > 2)
            polygons.push_back(std::move(current));
        // Needed in both cases: it discards the points of a dropped subpath and makes the
        // moved-from one reliably empty for reuse.
        current.clear();
    }
};

}  // namespace

std::vector<core::Subpath> path_to_fill_subpaths(std::span<const core::PathSegment> segments) {
    SubpathBuilder builder;
    for (const core::PathSegment& segment : segments) {
        std::visit(core::Overloaded{
                       [&](const core::MoveTo& move) {
                           // An open subpath ends here without its start being repeated.
                           builder.finish_current();
                           builder.start = builder.previous = {move.x, move.y};
                           builder.current.push_back(builder.start);
                       },
                       [&](const core::LineTo& line) {
                           builder.previous = {line.x, line.y};
                           builder.current.push_back(builder.previous);
                       },
                       [&](const core::CurveTo& curve) {
                           const core::Point p0 = builder.previous;
                           const core::Point end{curve.ex, curve.ey};
                           // Adds the points at t = 1/8 to 7/8. The curve's start is not added,
                           // since normally the preceding segment already did so.
                           for (int i = 1; i < curve_points; ++i)
                               builder.current.push_back(bezier_point(p0, {curve.c1x, curve.c1y},
                                                                      {curve.c2x, curve.c2y}, end,
                                                                      double(i) / curve_points));
                           // The last point is the end point itself, not a
                           // value rounded on the way.
                           builder.current.push_back(end);
                           builder.previous = end;
                       },
                       [&](const core::ClosePath&) {
                           // A ClosePath that comes first or follows another finds no points, and
                           // back() needs at least one.
                           if (!builder.current.empty()) {
                               const core::Point last = builder.current.back();
                               // Adding the start can lift a subpath over the size limit: (0,0),
                               // (10,0) becomes three points and is kept.
                               if (std::fabs(last.x - builder.start.x) > 1e-9 ||
                                   std::fabs(last.y - builder.start.y) > 1e-9)
                                   builder.current.push_back(builder.start);
                           }
                           builder.finish_current();
                           builder.previous = builder.start;
                       },
                   },
                   segment.value);
    }
    // The last subpath may have no segment after it to end it.
    builder.finish_current();
    // A member is not moved implicitly on return, so without std::move the polygons would be
    // copied.
    return std::move(builder.polygons);
}

}  // namespace zarn::pdf

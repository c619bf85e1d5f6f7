// Helpers for the path tests: a content run that collects paths (and paint),
// the shapes of its items, and readable failure output for path records.
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/tests/content/content_test_support.h"

#include "core/src/values.h"

#include <ostream>
#include <string>
#include <vector>

namespace zarn::pdf::testing {

// There is no choice for paint alone: PathsAndPaint adds paint records to the path items, which
// are collected either way.
enum class Collect { Paths, PathsAndPaint };

// A run that collects paths, and paint records too when asked.
class PathRun : public ContentRun {
public:
    // The switches are set in the constructor, so they are in place before a test can interpret
    // content. With the default argument the comparison is false and paint is switched off
    // explicitly.
    explicit PathRun(Collect what = Collect::Paths) {
        run.collect.paths = true;
        run.collect.paint = what == Collect::PathsAndPaint;
    }

    // Copies just the geometry of each item, in output order. Fill state and z index are left
    // behind, so a comparison with the builders below does not depend on them.
    std::vector<core::PathShape> shapes() const {
        std::vector<core::PathShape> out;
        for (const PathItem& item : run.output.path_items)
            out.push_back(item.shape.kind);
        return out;
    }
};

// A content of `count` copies of `piece`.
inline std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    // The final size is known up front, so appending does not reallocate; a count of zero gives an
    // empty string.
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The outer braces make the PathShape, the inner ones the variant alternative it holds.
inline core::PathShape line_shape(double x1, double y1, double x2, double y2) {
    return {core::LineShape{x1, y1, x2, y2}};
}
inline core::PathShape rect_shape(double x, double y, double width, double height) {
    return {core::RectShape{x, y, width, height}};
}
// The subpaths are taken by value and moved into the shape, so a caller passing a temporary pays
// for no copy.
inline core::PathShape polygon_shape(std::vector<core::Subpath> subpaths, bool even_odd = false) {
    const core::FillRule rule = even_odd ? core::FillRule::EvenOdd : core::FillRule::NonZeroWinding;
    return {core::PolygonShape{std::move(subpaths), rule}};
}

}  // namespace zarn::pdf::testing

namespace zarn::core {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the type it prints; elsewhere failures would fall back to another form of output.
inline void PrintTo(const Point& point, std::ostream* out) { *out << '(' << point.x << ", " << point.y << ')'; }

// The visitor has to accept each alternative of the variant, so a new kind of shape does not
// compile until it has a lambda here.
inline void PrintTo(const PathShape& shape, std::ostream* out) {
    std::visit(Overloaded{
                   [&](const LineShape& line) {
                       *out << "Line " << line.x1 << ' ' << line.y1 << ' ' << line.x2 << ' ' << line.y2;
                   },
                   [&](const RectShape& rect) {
                       *out << "Rect " << rect.x << ' ' << rect.y << ' ' << rect.width << ' ' << rect.height;
                   },
                   [&](const PolygonShape& polygon) {
                       *out << "Polygon" << (polygon.fill_rule == FillRule::EvenOdd ? " even-odd" : "");
                       // An even-odd triangle prints as "Polygon even-odd [(0, 0)(1, 0)(1, 1)]",
                       // with one bracket per subpath.
                       for (const auto& subpath : polygon.subpaths) {
                           *out << " [";
                           for (const Point& point : subpath)
                               PrintTo(point, out);
                           *out << ']';
                       }
                   },
               },
               shape.value);
}

// The path steps core and the reader's operations share.
inline void print_step(const MoveTo& move, std::ostream* out) { *out << "MoveTo " << move.x << ' ' << move.y; }
inline void print_step(const LineTo& line, std::ostream* out) { *out << "LineTo " << line.x << ' ' << line.y; }
inline void print_step(const RectSegment& rect, std::ostream* out) {
    *out << "Rect " << rect.x << ' ' << rect.y << ' ' << rect.width << ' ' << rect.height;
}
inline void print_step(const CurveTo& curve, std::ostream* out) {
    *out << "CurveTo " << curve.c1x << ' ' << curve.c1y << ' ' << curve.c2x << ' ' << curve.c2y << ' ' << curve.ex
         << ' ' << curve.ey;
}
inline void print_step(const ClosePath&, std::ostream* out) { *out << "ClosePath"; }

// The generic lambda picks the print_step overload by the step's static type; a step kind without
// an overload is a compile error.
inline void PrintTo(const PathSegment& segment, std::ostream* out) {
    std::visit([&](const auto& step) { print_step(step, out); }, segment.value);
}

}  // namespace zarn::core

namespace zarn::pdf {

// The qualified call turns off argument-dependent lookup, so the print_step overloads must be
// declared above this point.
inline void PrintTo(const SubpathOp& op, std::ostream* out) {
    std::visit([&](const auto& step) { core::print_step(step, out); }, op.value);
}

}  // namespace zarn::pdf

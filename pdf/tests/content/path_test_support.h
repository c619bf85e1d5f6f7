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

enum class Collect { Paths, PathsAndPaint };

// A run that collects paths, and paint records too when asked.
class PathRun : public ContentRun {
public:
    explicit PathRun(Collect what = Collect::Paths) {
        run.collect.paths = true;
        run.collect.paint = what == Collect::PathsAndPaint;
    }

    std::vector<PathShape> shapes() const {
        std::vector<PathShape> out;
        for (const PathItem& item : run.output.path_items)
            out.push_back(item.shape);
        return out;
    }
};

// A content of `count` copies of `piece`.
inline std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

inline PathShape line_shape(double x0, double y0, double x1, double y1) { return {LineShape{x0, y0, x1, y1}}; }
inline PathShape rect_shape(double x, double y, double width, double height) {
    return {RectShape{x, y, width, height}};
}
inline PathShape polygon_shape(std::vector<std::vector<Point>> subpaths, bool even_odd = false) {
    return {PolygonShape{std::move(subpaths), even_odd}};
}

}  // namespace zarn::pdf::testing

namespace zarn::pdf {

inline void PrintTo(const Point& point, std::ostream* out) { *out << '(' << point.x << ", " << point.y << ')'; }

inline void PrintTo(const PathShape& shape, std::ostream* out) {
    std::visit(core::Overloaded{
                   [&](const LineShape& line) {
                       *out << "Line " << line.x0 << ' ' << line.y0 << ' ' << line.x1 << ' ' << line.y1;
                   },
                   [&](const RectShape& rect) {
                       *out << "Rect " << rect.x << ' ' << rect.y << ' ' << rect.width << ' ' << rect.height;
                   },
                   [&](const PolygonShape& polygon) {
                       *out << "Polygon" << (polygon.even_odd ? " even-odd" : "");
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

inline void PrintTo(const SubpathOp& op, std::ostream* out) {
    std::visit(core::Overloaded{
                   [&](const path::MoveTo& move) { *out << "MoveTo " << move.x << ' ' << move.y; },
                   [&](const path::LineTo& line) { *out << "LineTo " << line.x << ' ' << line.y; },
                   [&](const path::Rect& rect) {
                       *out << "Rect " << rect.x << ' ' << rect.y << ' ' << rect.width << ' ' << rect.height;
                   },
                   [&](const path::CurveTo& curve) {
                       *out << "CurveTo " << curve.x1 << ' ' << curve.y1 << ' ' << curve.x2 << ' ' << curve.y2 << ' '
                            << curve.x3 << ' ' << curve.y3;
                   },
                   [&](const path::ClosePath&) { *out << "ClosePath"; },
               },
               op.value);
}

inline void PrintTo(const PaintSegment& segment, std::ostream* out) {
    std::visit([&](const auto& alternative) { PrintTo(SubpathOp{alternative}, out); }, segment.value);
}

}  // namespace zarn::pdf

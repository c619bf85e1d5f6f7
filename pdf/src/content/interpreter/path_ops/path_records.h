// The records of paths: the path under construction (SubpathOp for the path
// items and clips, PaintSegment for the presentation layer), and what
// painting makes of it: PathItems, simple device-space shapes that table
// detection reads as rulings, and PdfPaintPaths, the path as built with its
// CTM, stroke style and fill.
#pragma once

#include "pdf/src/content/interpreter/matrix.h"
#include "pdf/src/content/interpreter/path_ops/clip_paths.h"

#include "core/src/values.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace zarn::pdf {

// Operations of the path under construction, with their operands as given
// (user space).
namespace path {
struct MoveTo {
    double x = 0;
    double y = 0;
    bool operator==(const MoveTo&) const = default;
};
struct LineTo {
    double x = 0;
    double y = 0;
    bool operator==(const LineTo&) const = default;
};
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};
// Cubic Bézier from the current point through (x1, y1) and (x2, y2) to (x3, y3).
struct CurveTo {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double x3 = 0;
    double y3 = 0;
    bool operator==(const CurveTo&) const = default;
};
struct ClosePath {
    bool operator==(const ClosePath&) const = default;
};
}  // namespace path

// The alternatives' order is part of the interface.
struct SubpathOp {
    std::variant<path::MoveTo, path::LineTo, path::Rect, path::CurveTo, path::ClosePath> value;
    bool operator==(const SubpathOp&) const = default;
};

// A segment of the presentation path: a rectangle arrives as its four sides.
struct PaintSegment {
    std::variant<path::MoveTo, path::LineTo, path::CurveTo, path::ClosePath> value;
    bool operator==(const PaintSegment&) const = default;
};

// PathShape alternatives, in device space.
struct LineShape {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool operator==(const LineShape&) const = default;
};
// The axis-aligned box of a transformed rectangle: (x, y) its lower-left
// corner, width and height not negative.
struct RectShape {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const RectShape&) const = default;
};
struct PolygonShape {
    std::vector<std::vector<Point>> subpaths;
    bool even_odd = false;
    bool operator==(const PolygonShape&) const = default;
};

struct PathShape {
    std::variant<LineShape, RectShape, PolygonShape> value;
    bool operator==(const PathShape&) const = default;
};

// One painted shape. Lines are stroked edges and polygons filled areas;
// rectangles are as the painting operator says.
struct PathItem {
    ClipPaths clip_paths;  // the state's clips at the painting operator, shared
    PathShape shape;
    double stroke_width = 0;  // line width scaled by the CTM
    std::uint32_t z_index = 0;  // every item of one operator has the same
    bool stroked = false;
    bool filled = false;
    core::Color stroke_rgb;
    core::Color fill_rgb;
    std::uint8_t fill_alpha = 255;
    std::uint8_t stroke_alpha = 255;
    bool operator==(const PathItem&) const = default;
};

struct Rgba {
    core::Color rgb;
    std::uint8_t alpha = 255;
    bool operator==(const Rgba&) const = default;
};

// How a paint path is stroked; lengths in user space.
struct PdfStrokeStyle {
    std::vector<float> dash;  // empty: a solid line
    float width = 0;
    float miter_limit = 0;
    float dash_phase = 0;
    Rgba color;
    std::uint8_t cap = 0;   // 0 butt, 1 round, 2 projecting square
    std::uint8_t join = 0;  // 0 miter, 1 round, 2 bevel
    bool operator==(const PdfStrokeStyle&) const = default;
};

// A path as painted, for the presentation layer.
struct PdfPaintPath {
    std::vector<PaintSegment> segments;  // user space
    std::optional<PdfStrokeStyle> stroke;  // present when the operator strokes
    Matrix ctm = identity_matrix;
    std::uint64_t z_index = 0;  // the presentation records made before this one
    std::optional<Rgba> fill_color;  // present when the operator fills with a colour
    std::optional<PathFillRule> fill_rule;  // present with fill_color
    bool operator==(const PdfPaintPath&) const = default;
};

// Limits of one run. Curves flatten to at most 256 points, so the point caps
// keep one clip or one filled polygon from growing to millions of points.
inline constexpr std::size_t max_subpath_ops = 100'000;  // per path
inline constexpr std::size_t max_path_items = 100'000;   // per run
inline constexpr std::size_t max_clip_paths = 64;        // per graphics state
inline constexpr std::size_t max_clip_points = 100'000;     // per clip, over its subpaths
inline constexpr std::size_t max_polygon_points = 100'000;  // per filled path item

}  // namespace zarn::pdf

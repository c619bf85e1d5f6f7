// The records of paths: the path under construction (SubpathOp for the path
// items and clips; the presentation path is a list of core::PathSegment), and
// what painting makes of it: PathItems, simple device-space shapes that table
// detection reads as rulings, and core::PaintPaths, the path as built with
// its CTM, stroke style and fill.
#pragma once

#include "pdf/src/content/interpreter/path_ops/clip_paths.h"

#include "core/src/document/paint.h"

#include <cstddef>
#include <cstdint>
#include <variant>

namespace zarn::pdf {

// One operation of the path under construction, with its operands as given
// (user space); a re rectangle stays one operation. The alternatives' order
// is part of the interface.
struct SubpathOp {
    std::variant<core::MoveTo, core::LineTo, core::RectSegment, core::CurveTo, core::ClosePath> value;
    bool operator==(const SubpathOp&) const = default;
};

// One painted shape in device space, as the presentation layer records it:
// lines are stroked edges and polygons filled areas, rectangles are as the
// painting operator says; every item of one operator has the same z_index,
// line width (scaled by the CTM), colours (always present) and alphas. Its
// page index and its clip and soft-mask lists are left for the presentation
// layer: the clips it was painted under are the state's, shared.
struct PathItem {
    core::PositionedShape shape;
    ClipPaths clip_paths;
    bool operator==(const PathItem&) const = default;
};

}  // namespace zarn::pdf

// The area a pattern fills, as polygons: the path's subpaths with each curve
// flattened to eight points. Subpaths of fewer than three points enclose
// nothing and are dropped.
#pragma once

#include "core/src/document/paint.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// The polygons of paint segments, in the segments' (user) space. A
// ClosePath adds the subpath's start unless the last point already lies
// within 1e-9 of it; a LineTo or CurveTo after a ClosePath without a MoveTo
// starts a new polygon from its own points (the curve still starts at the
// closed subpath's start).
std::vector<core::Subpath> path_to_fill_subpaths(std::span<const core::PathSegment> segments);

}  // namespace zarn::pdf

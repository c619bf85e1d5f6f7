// Clip paths: the device-space polygons (closed, the CTM applied, curves
// flattened) that W (nonzero) and W* (even-odd) add to the graphics state.
// The state holds them as the shared list of the document model, so q
// copies one pointer, and every path item, paint record, image and span
// painted under a clip holds the same list instead of a copy of its points.
#pragma once

#include "core/src/document/clip_paths.h"

#include <cstdint>
#include <vector>

namespace zarn::pdf {

// The clips of a graphics state, oldest first; the effective clip is their
// intersection.
using ClipPaths = core::ClipPaths;

// An independent deep copy, for holders that outlive or change the clips.
std::vector<core::ClipPath> clone_clip_paths(const ClipPaths& clips);

// The points of all of a clip's subpaths: what a copy of it costs.
std::uint64_t clip_point_count(const core::ClipPath& clip);

}  // namespace zarn::pdf

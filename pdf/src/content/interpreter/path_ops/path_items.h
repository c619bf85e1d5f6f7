// The path items of one painting operator: the device-space shapes that
// table detection reads as rulings and the page operations return.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/path_ops/path_records.h"

#include <cstdint>

namespace zarn::pdf {

// Appends the items of the path under construction, painted with `stroke`
// and `fill`, all with z_index `z_index`. A path of rectangles only gives
// one Rect item per rectangle; any other path gives one filled Polygon of
// all its polylines and one stroked Line per edge. The items of a run stop
// at 100000 (see paint_path for the warnings).
void append_path_items(ContentInterpreter& run, bool stroke, bool fill, core::FillRule fill_rule,
                       std::uint32_t z_index);

}  // namespace zarn::pdf

// Ruling lines from a page's painted shapes: strokes and thin bars become
// axis-parallel lines, stroked rectangles their four sides, and fill-only
// rectangles (cell shading) their sides only when most of them are not
// already framed by strokes. Both line-based detectors snap the lines to a
// 3-unit grid and join collinear pieces before using them.
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <utility>
#include <vector>

namespace zarn::pdf {

// A rectangle painted by filling only, held apart until the end of
// extraction decides whether its sides count as rules.
struct FilledRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const FilledRect&) const = default;
};

// Whether a painted shape can give a rule in any quarter-turned frame of the
// page: rectangles and lines along an axis can, fills and slanted or short
// line pieces (the flattened parts of curves) never do. Table detection
// reads nothing else of a page's paths, so a run made for it keeps only
// these items.
bool may_hold_rule(const core::PathShape& shape);

// The rules of `items` in item order, then the sides of the fill-only
// rectangles when they are used.
std::vector<RulingLine> extract_ruling_lines(std::span<const PathItem> items);

// Snaps position, start and end to multiples of 3 (halves away from zero)
// and puts start and end in order.
void snap_ruling_lines(std::vector<RulingLine>& lines);

// One orientation's lines sorted by (position, start) with collinear pieces
// that touch or nearly touch joined. Expects snapped lines.
std::vector<RulingLine> merge_collinear_lines(std::vector<RulingLine> lines);

// (horizontal lines, vertical lines), each merged.
std::pair<std::vector<RulingLine>, std::vector<RulingLine>> split_and_merge_lines(std::vector<RulingLine> lines);

}  // namespace zarn::pdf

// Thinning of sorted edge lists: positions that lie within a snapping step
// of each other are one edge. The two rules differ at exactly one step
// apart: row heights then merge into one, column and baseline positions stay
// two.
#pragma once

#include <vector>

namespace zarn::pdf {

// One step of the grid ruling lines are snapped to.
inline constexpr double edge_step = 3.0;

// Sorts the values and keeps the first and each value more than a step
// above the last kept (a NaN is dropped unless it comes first).
void thin_row_edges(std::vector<double>& values);

// Sorts the values and drops each value less than a step from the last kept
// (a NaN is kept).
void thin_positions(std::vector<double>& values);

}  // namespace zarn::pdf

// Column separators from broken rules: a horizontal rule drawn in pieces
// leaves small breaks where the columns meet; breaks that recur at the same
// x on two rules or more mark a column edge.
#pragma once

#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// The separators, ascending, from the horizontal lines of `lines` (the
// vertical ones are passed over). Expects snapped lines that are not yet
// joined, so that the pieces of a rule are still apart.
std::vector<double> rule_break_separators(std::span<const RulingLine> lines);

}  // namespace zarn::pdf

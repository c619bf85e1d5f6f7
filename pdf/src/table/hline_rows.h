// The rows of a horizontal-rule table: the distinct heights of the page's
// horizontal rules, and whether vertical rules frame them (then they also
// give the columns) or the area is left alone as a ruled grid.
#pragma once

#include "pdf/src/table/table_records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

enum class HlineMode : std::uint8_t {
    // At most two rule heights with two vertical rules or more: the
    // verticals frame the table and may give its columns.
    Framed,
    // Rows between the rules; vertical rules within reach mean a ruled grid.
    Normal,
};

struct HlineRows {
    std::vector<double> edges;  // ascending; bottom first
    HlineMode mode = HlineMode::Normal;
};

// Nothing when the rules make no horizontal-rule table: no rule, vertical
// rules that rule the area, or fewer than two rules or heights in normal
// mode. A single framed rule takes the verticals' ends as further edges;
// it may still be left with one edge (no rows).
std::optional<HlineRows> hline_rows(std::span<const RulingLine> horizontal, std::span<const RulingLine> vertical);

}  // namespace zarn::pdf

// Column starts from span layout, for a horizontal-rule table whose columns
// neither rules nor aligned edges give: from gaps between words that recur
// on several lines, or from clusters of left edges.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

// One text item of the table's region.
struct ColumnItem {
    double left = 0;
    double right = 0;
    double baseline = 0;
};

// Ascending starts; `line_count` is the number of distinct baselines.
std::vector<double> columns_from_word_gaps(std::span<const ColumnItem> items, std::size_t line_count);
std::vector<double> columns_from_left_edges(std::span<const ColumnItem> items);

}  // namespace zarn::pdf

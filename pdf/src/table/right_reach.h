// How far right the text reaches near a left edge: the largest right end
// among the items whose left edge lies less than a radius from a position.
// The column finders of horizontal-rule tables ask this once per column
// start or left edge; sorting the lefts once turns each question into two
// binary searches and a range maximum instead of a scan of every item.
#pragma once

#include "pdf/src/table/column_starts.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

class RightReach {
public:
    explicit RightReach(std::span<const ColumnItem> items);

    // `start` folded with the right ends of the items with
    // |left - position| < radius by fold_max (a NaN right end is passed
    // over; a NaN `start` gives way to the first right end). `start` itself
    // when no item qualifies.
    double max_right(double position, double radius, double start) const;

private:
    std::vector<double> m_lefts;  // the lefts that are not NaN, ascending
    // A bottom-up segment tree over the right ends in the order of m_lefts:
    // leaves at m_tree[n + i], each inner node the fold_max of its two
    // children (NaN, which fold_max passes over, where there is nothing).
    std::vector<double> m_tree;
};

}  // namespace zarn::pdf

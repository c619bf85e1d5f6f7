// Where a column of a borderless table ends: the furthest right edge among
// the items that start near the column's position. An index answers each
// position from the items near it (found by a binary search over their
// left edges, or filed under the positions it was told) instead of a scan
// of every item.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

// A text item's horizontal extent.
struct ItemExtent {
    double x0 = 0;
    double x1 = 0;
};

// Items start near a position when |x0 - position| < this.
inline constexpr double column_start_reach = 5.0;

class ColumnEndIndex {
public:
    // `items` in the order a scan would visit them; the caller leaves out
    // those that must not widen a column.
    explicit ColumnEndIndex(std::span<const ItemExtent> items);
    // An index that will only be asked about `positions` (ascending): items
    // starting near none of them are left out, and the others are filed
    // under each position they start near, in item order, so that nothing
    // is sorted and a position reads only its own items.
    ColumnEndIndex(std::span<const ItemExtent> items, std::span<const double> positions);

    // The largest of `position` and min(x1, cap) (only x1 without a cap)
    // over the items that start near `position`; a NaN candidate is passed
    // over and of equal values the first in item order is kept, as a scan
    // folding the maximum would.
    double column_end(double position, std::optional<double> cap) const;

private:
    struct Entry {
        double x0;
        double x1;
        std::uint32_t order;
    };
    // Without positions: the items with a number x0, by x0 then order.
    // With them: the items near each position back to back, in order, the
    // items of m_positions[j] from m_first[j] to m_first[j + 1].
    std::vector<Entry> m_entries;
    std::vector<double> m_positions;
    std::vector<std::uint32_t> m_first;
};

// Whether an item starting at x0 starts near one of the ascending
// `positions` (none is NaN).
bool starts_near_a_position(double x0, std::span<const double> positions);

}  // namespace zarn::pdf

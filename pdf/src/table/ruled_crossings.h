// Where a page's horizontal and vertical rules cross, and which crossings a
// drawn rule joins: the points and links from which ruled tables are formed.
#pragma once

#include "pdf/src/table/table_records.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

struct IntersectionPoint {
    double x = 0;  // the vertical rule's position
    double y = 0;  // the horizontal rule's position
    bool operator==(const IntersectionPoint&) const = default;
};

// The most crossing points collected on one page; the search stops quietly
// at this many.
inline constexpr std::size_t max_intersection_points = 100000;

// The crossings of merged rules (each list ascending by position, then
// start), vertical rule by vertical rule and bottom to top along each. A
// horizontal rule crosses a vertical one when each reaches the other's
// position within 3 units.
std::vector<IntersectionPoint> find_crossings(std::span<const RulingLine> horizontal,
                                              std::span<const RulingLine> vertical);

// Answers "does some rule lie within 3 units of a position and reach from at
// most lo to at least hi?" for merged rules in (position, start) order: a
// binary search for the positions near enough, then one per position for
// the rules starting early enough, whose largest end is kept beforehand.
class RuleCoverIndex {
public:
    explicit RuleCoverIndex(std::span<const RulingLine> merged);

    bool covers(double position, double lo, double hi) const;

private:
    struct Group {
        double position;
        std::size_t first;  // the group's rules are [first, last) of m_starts
        std::size_t last;
    };
    std::vector<Group> m_groups;        // ascending by position, NaN left out
    std::vector<double> m_starts;       // per group ascending
    std::vector<double> m_largest_end;  // the largest end of the group's rules up to here
};

// Joins, in `parent`, each two crossings that are neighbours along a row
// (or a column) when a horizontal (vertical) rule runs between them.
void join_crossings(std::span<const IntersectionPoint> points, std::span<const RulingLine> horizontal,
                    std::span<const RulingLine> vertical, std::vector<std::size_t>& parent);

}  // namespace zarn::pdf

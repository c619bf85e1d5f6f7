#include "pdf/src/table/rule_breaks.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarn::pdf {

namespace {

// Pieces within this of a rule's first piece in height belong to the same
// rule; separators this close cluster. One step of the snapping grid.
constexpr double same_rule = 3.0;
// Pieces that overlap, meet, or lie within a rounding of each other are one
// stroke; pieces this far apart are separate rules side by side.
constexpr double min_break = 0.5;
constexpr double max_break = 18.0;

}  // namespace

std::vector<double> rule_break_separators(std::span<const RulingLine> lines) {
    // Sorted by (position, start) through integer keys with the line's
    // index as the last key: the order of a stable sort, at the cost of a
    // plain one. Pages of shaded cells bring hundreds of thousands of sides.
    struct Piece {
        std::int64_t position_key;
        std::int64_t start_key;
        std::size_t index;
        double position;
        double start;
        double end;
        bool operator<(const Piece& other) const {
            if (position_key != other.position_key)
                return position_key < other.position_key;
            if (start_key != other.start_key)
                return start_key < other.start_key;
            return index < other.index;
        }
    };
    std::vector<Piece> pieces;
    pieces.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RulingLine& line = lines[i];
        if (!line.is_vertical)
            pieces.push_back(Piece{total_order_key(line.position), total_order_key(line.start), i, line.position,
                                   line.start, line.end});
    }
    std::sort(pieces.begin(), pieces.end());

    std::vector<double> breaks;
    std::size_t broken_rules = 0;
    for (std::size_t first = 0; first < pieces.size();) {
        std::size_t end = first + 1;
        while (end < pieces.size() && std::fabs(pieces[end].position - pieces[first].position) < same_rule)
            ++end;
        if (end - first >= 2) {
            ++broken_rules;
            for (std::size_t i = first + 1; i < end; ++i) {
                const double gap = pieces[i].start - pieces[i - 1].end;
                if (gap > min_break && gap < max_break)
                    breaks.push_back((pieces[i - 1].end + pieces[i].start) / 2);
            }
        }
        first = end;
    }
    if (broken_rules < 2 || breaks.empty())
        return {};

    // A break seen on one rule only is a gap in that rule, not a column edge.
    sort_values(breaks);
    std::vector<double> separators;
    double sum = 0;
    std::size_t count = 0;
    for (double value : breaks) {
        if (count > 0 && std::fabs(value - sum / double(count)) < same_rule) {
            sum += value;
            ++count;
            continue;
        }
        if (count >= 2)
            separators.push_back(sum / double(count));
        sum = value;
        count = 1;
    }
    if (count >= 2)
        separators.push_back(sum / double(count));
    return separators;
}

}  // namespace zarn::pdf

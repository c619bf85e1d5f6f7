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
    std::vector<RulingLine> rules;
    for (const RulingLine& line : lines)
        if (!line.is_vertical)
            rules.push_back(line);
    std::stable_sort(rules.begin(), rules.end(), [](const RulingLine& a, const RulingLine& b) {
        const auto ka = total_order_key(a.position);
        const auto kb = total_order_key(b.position);
        if (ka != kb)
            return ka < kb;
        return total_less(a.start, b.start);
    });

    std::vector<double> breaks;
    std::size_t broken_rules = 0;
    for (std::size_t first = 0; first < rules.size();) {
        std::size_t end = first + 1;
        while (end < rules.size() && std::fabs(rules[end].position - rules[first].position) < same_rule)
            ++end;
        if (end - first >= 2) {
            ++broken_rules;
            for (std::size_t i = first + 1; i < end; ++i) {
                const double gap = rules[i].start - rules[i - 1].end;
                if (gap > min_break && gap < max_break)
                    breaks.push_back((rules[i - 1].end + rules[i].start) / 2);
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

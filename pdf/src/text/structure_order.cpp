/*
 * Sorts the spans that carry a listed identifier by their place in the structure order and appends
 * the rest, working on indices so that the spans themselves are rearranged in one step at the end.
 */
#include "pdf/src/text/structure_order.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace zarn::pdf {

void reorder_by_structure_tree(std::vector<PdfTextSpan>& spans, std::span<const std::int32_t> structure_order) {
    if (spans.empty() || structure_order.empty())
        return;
    std::unordered_map<std::int32_t, std::size_t> positions;
    positions.reserve(structure_order.size());
    for (std::size_t i = 0; i < structure_order.size(); ++i)
        positions.insert_or_assign(structure_order[i], i);

    // (structure position, list position) of the keyed spans; sorting the
    // pairs is the stable sort by structure position.
    std::vector<std::pair<std::size_t, std::size_t>> keyed;
    std::vector<std::size_t> remaining;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // A span with no identifier and one whose identifier is not listed both give end().
        auto found = spans[i].mcid ? positions.find(*spans[i].mcid) : positions.end();
        if (found != positions.end())
            keyed.emplace_back(found->second, i);
        else
            remaining.push_back(i);
    }
    if (keyed.empty())
        return;
    std::sort(keyed.begin(), keyed.end());
    // With the structure order 7, 3 and spans marked 3, none, 7, keyed sorts to (0, 2), (1, 0) and
    // order becomes 2, 0, 1.
    std::vector<std::size_t> order;
    order.reserve(spans.size());
    for (const auto& [position, index] : keyed)
        order.push_back(index);
    order.insert(order.end(), remaining.begin(), remaining.end());
    spans = gather(std::move(spans), order);
}

}  // namespace zarn::pdf

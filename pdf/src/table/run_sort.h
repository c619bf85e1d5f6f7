// Sorting lists that mostly come in order: the stretches already in order
// are merged pairwise instead of sorting the whole afresh.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zarn::pdf {

// Sorts `items` by `before`, a strict total order. A list in a few
// stretches already in order (a page's body, then its running head) has
// them merged pairwise; one in many stretches is sorted outright. Under a
// total order both give the one sorted order.
template <class Item, class Before>
void sort_by_runs(std::vector<Item>& items, Before before) {
    constexpr std::size_t most_runs = 32;
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < items.size() && starts.size() <= most_runs; ++i)
        if (before(items[i], items[i - 1]))
            starts.push_back(i);
    if (starts.size() == 1)
        return;
    if (starts.size() > most_runs) {
        std::sort(items.begin(), items.end(), before);
        return;
    }
    starts.push_back(items.size());
    std::vector<Item> merged(items.size());
    while (starts.size() > 2) {
        std::vector<std::size_t> next{0};
        for (std::size_t r = 0; r + 1 < starts.size(); r += 2) {
            const std::size_t first = starts[r];
            const std::size_t middle = starts[r + 1];
            const std::size_t last = r + 2 < starts.size() ? starts[r + 2] : middle;
            std::merge(items.begin() + std::ptrdiff_t(first), items.begin() + std::ptrdiff_t(middle),
                       items.begin() + std::ptrdiff_t(middle), items.begin() + std::ptrdiff_t(last),
                       merged.begin() + std::ptrdiff_t(first), before);
            next.push_back(last);
        }
        items.swap(merged);
        starts = std::move(next);
    }
}

}  // namespace zarn::pdf

// A stable sort for the short lists of one glyph (its segments, edges and
// fitted pairs), done in place: the library's stable sort takes a buffer
// from the heap on every call, and the auto-hinter sorts several lists per
// glyph. The lists are bounded (see max_hinted_points), so the quadratic
// worst case stays small.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

namespace zarn::render {

template <class T, class Less>
void small_stable_sort(std::span<T> items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!less(items[i], items[i - 1]))
            continue;
        T item = std::move(items[i]);
        std::size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j)
            items[j] = std::move(items[j - 1]);
        items[j] = std::move(item);
    }
}

}  // namespace zarn::render

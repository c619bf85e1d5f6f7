/*
 * Puts a scan line's crossings in ascending x with one of two sorts chosen by list length; both
 * are stable, so ties come out alike on either path.
 */
#include "render/src/crossings.h"

#include <algorithm>

namespace zarn::render {

namespace {

constexpr std::size_t insertion_sort_limit = 20;

}  // namespace

void sort_crossings(std::vector<Crossing>& crossings) {
    if (crossings.size() > insertion_sort_limit) {
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        return;
    }
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const Crossing moving = crossings[i];
        std::size_t j = i;
        // The strict comparison stops at an equal x, which keeps ties in order.
        for (; j > 0 && moving.x < crossings[j - 1].x; --j)
            crossings[j] = crossings[j - 1];
        crossings[j] = moving;
    }
}

}  // namespace zarn::render

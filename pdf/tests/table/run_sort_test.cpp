#include "pdf/src/table/run_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zarn::pdf {
namespace run_sort_test {

// Lists in one, two, an odd number or very many stretches in order all
// come out as a full sort makes them.
TEST(SortByRuns, SortsListsOfAnyNumberOfStretches) {
    std::vector<int> many;
    for (int k = 0; k < 200; ++k)
        many.push_back((k * 37) % 101);
    struct Case {
        const char* name;
        std::vector<int> items;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one", {7}},
        {"in order", {1, 2, 3, 5, 8}},
        {"two stretches", {4, 5, 9, 1, 2}},
        {"three stretches", {6, 7, 1, 2, 9, 0, 3}},
        {"descending: a stretch each", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"more stretches than are merged", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> items = c.items;
        sort_by_runs(items, [](int a, int b) { return a < b; });
        std::vector<int> expected = c.items;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(items, expected);
    }
}

}  // namespace run_sort_test
}  // namespace zarn::pdf

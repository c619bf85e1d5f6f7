/*
 * Checks which page indices a PageFilter built from an optional list keeps, and whether it keeps
 * one below a given count. Probing index by index makes the order and repeats of the list
 * irrelevant to the comparison.
 */
#include "core/src/page_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::core {
namespace page_filter_test {

TEST(PageFilter, ContainsAndAnyBelow) {
    using Selection = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        const char* name;
        Selection selection;
        std::vector<std::uint64_t> contained;  // of 0 to 5
        bool any_below_three;
    };
    const Case cases[] = {
        {"no selection keeps every page", std::nullopt, {0, 1, 2, 3, 4, 5}, true},
        {"an empty selection keeps none", Selection{std::vector<std::uint64_t>{}}, {}, false},
        {"single pages", Selection{{1, 4}}, {1, 4}, true},
        {"unsorted with repeats", Selection{{4, 1, 4, 1}}, {1, 4}, true},
        {"only past the count", Selection{{3, 5}}, {3, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageFilter filter = PageFilter::of(c.selection);
        std::vector<std::uint64_t> contained;
        // Walking upwards yields a sorted list without repeats, so {4, 1, 4, 1} must come back as
        // {1, 4}.
        for (std::uint64_t index = 0; index <= 5; ++index)
            if (filter.contains(index))
                contained.push_back(index);
        EXPECT_EQ(contained, c.contained);
        // A count of 3 covers indices 0 to 2, so {3, 5} gives false although it keeps pages.
        EXPECT_EQ(filter.any_below(3), c.any_below_three);
        // No index lies below zero, so this is false even without a selection.
        EXPECT_FALSE(filter.any_below(0));
        EXPECT_EQ(filter.selects_all(), !c.selection.has_value());
    }
    EXPECT_TRUE(PageFilter{}.contains(UINT64_MAX));
}

}  // namespace page_filter_test
}  // namespace zarn::core

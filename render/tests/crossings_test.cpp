#include "render/src/crossings.h"

#include <gtest/gtest.h>

namespace zarn::render {
namespace crossings_test {

TEST(SortCrossings, AscendingByXWithEqualXInOrder) {
    // Short lists are sorted in place, long ones by merging: both keep the
    // windings of equal x in their order.
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(20), std::size_t(21),
                              std::size_t(64)}) {
        SCOPED_TRACE(count);
        std::vector<Crossing> crossings;
        for (std::size_t i = 0; i < count; ++i)
            crossings.push_back({double((count - i) / 2), int(i)});  // pairs of equal x, descending
        sort_crossings(crossings);
        for (std::size_t i = 1; i < crossings.size(); ++i) {
            ASSERT_LE(crossings[i - 1].x, crossings[i].x);
            if (crossings[i - 1].x == crossings[i].x) {
                EXPECT_LT(crossings[i - 1].winding, crossings[i].winding);
            }
        }
    }
}

}  // namespace crossings_test
}  // namespace zarn::render

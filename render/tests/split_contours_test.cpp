/*
 * Checks how a flat list of outline points is cut into contours by a list of end indices. Each end
 * is the index of a contour's last point, and the next contour starts just after it. Rows with
 * repeated, backward or too large ends show which are skipped and which stop the cutting.
 */
#include "render/src/split_contours.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::render {
namespace split_contours_test {

TEST(SplitContours, CutsAtEndIndicesWithinThePoints) {
    // Six points told apart by x; odd ones off the curve.
    std::vector<font::OutlinePoint> points;
    for (int i = 0; i < 6; ++i)
        points.push_back({double(i), 0, i % 2 == 0});
    struct Case {
        const char* name;
        std::vector<std::size_t> ends;
        std::vector<std::vector<int>> contours;  // point indices
    };
    const Case cases[] = {
        {"a repeated end adds nothing", {3, 3, 5}, {{0, 1, 2, 3}, {4, 5}}},
        {"an end past the points stops the cutting", {3, 9, 5}, {{0, 1, 2, 3}}},
        {"points after the last end are left out", {2}, {{0, 1, 2}}},
        {"one point", {0, 5}, {{0}, {1, 2, 3, 4, 5}}},
        {"an end that goes back is skipped", {3, 1, 5}, {{0, 1, 2, 3}, {4, 5}}},
        {"no ends", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected contours are built from the same points by index, so the comparison also
        // covers each point's on-curve flag.
        std::vector<std::vector<font::OutlinePoint>> expected;
        for (const auto& indices : c.contours) {
            auto& contour = expected.emplace_back();
            for (int i : indices)
                contour.push_back(points[std::size_t(i)]);
        }
        EXPECT_EQ(split_contours(points, c.ends), expected);
    }
    // Without points even an end of 0 is past the last one, so nothing is cut.
    EXPECT_TRUE(split_contours({}, std::vector<std::size_t>{0}).empty());
}

}  // namespace split_contours_test
}  // namespace zarn::render

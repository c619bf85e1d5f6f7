#include "render/src/path_dashes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace zarn::render {
namespace path_dashes_test {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

FlatSubpath horizontal(double x0, double x1, double y = 0) { return FlatSubpath{{{x0, y}, {x1, y}}, false}; }

// Each dash of a horizontal subpath as its first and last x.
std::vector<std::pair<double, double>> extents(const std::vector<DevicePolygon>& dashes) {
    std::vector<std::pair<double, double>> result;
    for (const DevicePolygon& dash : dashes)
        result.push_back({dash.front().x, dash.back().x});
    return result;
}

void expect_extents(const std::vector<DevicePolygon>& dashes, const std::vector<std::pair<double, double>>& expected) {
    const auto actual = extents(dashes);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9);
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9);
    }
}

TEST(CutDashes, PatternAndPhaseOnOneLine) {
    struct Case {
        const char* name;
        std::vector<double> entries;
        double phase;
        double length;
        std::vector<std::pair<double, double>> dashes;
    };
    const Case cases[] = {
        {"from the start", {4, 2}, 0, 14, {{0, 4}, {6, 10}, {12, 14}}},
        {"phase inside the first dash", {4, 2}, 3, 14, {{0, 1}, {3, 7}, {9, 13}}},
        {"phase 5: a 1-unit gap first", {4, 2}, 5, 14, {{1, 5}, {7, 11}, {13, 14}}},
        {"phase −1 wraps round to 5", {4, 2}, -1, 14, {{1, 5}, {7, 11}, {13, 14}}},
        {"a whole period of phase changes nothing", {4, 2}, 6, 14, {{0, 4}, {6, 10}, {12, 14}}},
        {"phase not a number: from the start", {4, 2}, nan, 14, {{0, 4}, {6, 10}, {12, 14}}},
        {"infinite phase: from the start", {4, 2}, inf, 14, {{0, 4}, {6, 10}, {12, 14}}},
        {"odd count: on and off swap each period", {1, 2, 3}, 0, 14, {{0, 1}, {3, 6}, {7, 9}, {12, 13}}},
        {"a negative gap moves the cut backwards", {3, -1}, 0, 10, {{0, 3}, {2, 5}, {4, 7}, {6, 9}, {8, 10}}},
        {"a zero gap joins dashes end to end", {2, 0}, 0, 5, {{0, 2}, {2, 4}, {4, 5}}},
        // Landing on a gap of 0 passes over it to the next dash.
        {"phase reaching a zero gap", {2, 0, 3, 1}, 2, 8, {{0, 3}, {4, 6}, {6, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlatSubpath subpaths[] = {horizontal(0, c.length)};
        const auto dashes = cut_dashes(subpaths, c.entries, c.phase);
        ASSERT_TRUE(dashes.has_value());
        expect_extents(*dashes, c.dashes);
    }
}

TEST(CutDashes, DashesOfNoLengthPointAlongTheirLine) {
    // Dots every 5 pixels down a vertical line: each dash keeps the
    // direction of travel, so that its caps can be drawn.
    const FlatSubpath subpaths[] = {FlatSubpath{{{3, 0}, {3, 12}}, false}};
    const std::vector<double> entries{0, 5};
    const auto dashes = cut_dashes(subpaths, entries, 0);
    ASSERT_TRUE(dashes.has_value());
    ASSERT_EQ(dashes->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ((*dashes)[i].size(), 2u);
        EXPECT_EQ((*dashes)[i][0].y, 5.0 * double(i));
        EXPECT_EQ((*dashes)[i][1].x, 3);
        EXPECT_NEAR((*dashes)[i][1].y - (*dashes)[i][0].y, 1e-6, 1e-12);
    }
}

TEST(CutDashes, PatternsWithoutPositiveEntryStrokeSolid) {
    const std::vector<double> patterns[] = {{}, {0, 0}, {-1, -2}, {0, -3}, {nan, nan}};
    const FlatSubpath subpaths[] = {horizontal(0, 10)};
    for (const std::vector<double>& entries : patterns) {
        SCOPED_TRACE(entries.size());
        EXPECT_FALSE(cut_dashes(subpaths, entries, 0).has_value());
    }
}

TEST(CutDashes, NegativeTotalDrawsNoSubpath) {
    const FlatSubpath subpaths[] = {horizontal(0, 10), horizontal(0, 10, 5)};
    const std::vector<double> entries{3, -5};
    const auto dashes = cut_dashes(subpaths, entries, 0);
    ASSERT_TRUE(dashes.has_value());
    EXPECT_TRUE(dashes->empty());
}

TEST(CutDashes, PatternRunsOnIntoTheNextSubpath) {
    // After the first subpath the phase is 3: the second starts with the
    // last unit of the dash, then its gap; the third starts 6 in, 2 units
    // before the gap ends.
    const FlatSubpath subpaths[] = {horizontal(0, 3), horizontal(0, 3, 1), horizontal(0, 10, 2)};
    const std::vector<double> entries{4, 4};
    const auto dashes = cut_dashes(subpaths, entries, 0);
    ASSERT_TRUE(dashes.has_value());
    expect_extents(*dashes, {{0, 3}, {0, 1}, {2, 6}});
    ASSERT_EQ(dashes->size(), 3u);
    EXPECT_EQ((*dashes)[1].front().y, 1);
    EXPECT_EQ((*dashes)[2].front().y, 2);
}

// Dashes that do not reach the window are walked over but not kept; the
// pattern still runs through them, so the kept ones stand where they
// would without a window, and a dash reaching in from outside is kept
// whole.
TEST(CutDashes, OnlyDashesReachingTheWindowAreKept) {
    const FlatSubpath subpaths[] = {horizontal(-1000, 1000, 5), horizontal(0, 20, 500)};
    const std::vector<double> entries{3, 7};
    const DashWindow window{-8, -1, 25, 25};  // the dash at -10 to -7 reaches in
    const auto dashes = cut_dashes(subpaths, entries, 0, &window);
    ASSERT_TRUE(dashes.has_value());
    expect_extents(*dashes, {{-10, -7}, {0, 3}, {10, 13}, {20, 23}});
    EXPECT_EQ(dashes->size(), 4u);  // nothing of the second subpath, below the window
}

TEST(CutDashes, ClosedSubpathIsDashedRoundCornersAndItsClosingSide) {
    // A 10 × 5 rectangle, 30 round: dashes at 0–4, 8–12, 16–20 and 24–28,
    // the last one turning the corner into the closing side.
    const FlatSubpath subpaths[] = {FlatSubpath{{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true}};
    const std::vector<double> entries{4, 4};
    const auto dashes = cut_dashes(subpaths, entries, 0);
    ASSERT_TRUE(dashes.has_value());
    const std::vector<std::vector<PixelPoint>> expected{
        {{0, 0}, {4, 0}},
        {{8, 0}, {10, 0}, {10, 2}},
        {{9, 5}, {5, 5}},
        {{1, 5}, {0, 5}, {0, 2}},
    };
    ASSERT_EQ(dashes->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ((*dashes)[i].size(), expected[i].size());
        for (std::size_t k = 0; k < expected[i].size(); ++k) {
            EXPECT_NEAR((*dashes)[i][k].x, expected[i][k].x, 1e-9);
            EXPECT_NEAR((*dashes)[i][k].y, expected[i][k].y, 1e-9);
        }
    }
}

TEST(CutDashes, PatternsNeedingTooManyStepsStrokeSolid) {
    struct Case {
        const char* name;
        double length;
        std::vector<double> entries;
        bool solid;
    };
    const Case cases[] = {
        {"400,000 steps are cut", 1000, {0.0025, 0.0025}, false},
        {"10,000,000 steps are not", 1000, {1e-4, 1e-4}, true},
        // Steps of 1e-8 no longer move a position near 1e9.
        {"entries lost against the length", 2e9, {1e-8, 1e-8}, true},
        {"entries below the cut tolerance", 10, {1e-12, 1e-12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlatSubpath subpaths[] = {horizontal(-c.length / 2, c.length / 2)};
        // No cap on the dash count: only the steps end the cut here.
        EXPECT_EQ(!cut_dashes(subpaths, c.entries, 0, nullptr, std::numeric_limits<std::size_t>::max()).has_value(),
                  c.solid);
    }
}

// A line much wider than the page: the window grown by its reach takes in
// the whole line, but a straight dash is kept only when its stroke, half the
// width across it and the cap's reach along it, meets the page (0 to 100
// here, the window 5000 outside it). Dashes of 10 every 20 along a line
// 2,000,000 long.
TEST(CutDashes, StraightDashesOfAWideLineAreKeptWhereTheyMeetThePage) {
    struct Case {
        const char* name;
        double y;
        double half_width;
        double cap_reach;
        std::vector<std::pair<double, double>> kept;
    };
    const Case cases[] = {
        // Butt caps: the dashes that meet x from -1 to 101 (one pixel for
        // the edge).
        {"butt caps", 50, 4000, 0, {{0, 10}, {20, 30}, {40, 50}, {60, 70}, {80, 90}, {100, 110}}},
        // Round caps reach 15 along the line: the dash ending 10 before
        // the page reaches into it.
        {"round caps",
         50,
         15,
         15,
         {{-20, -10}, {0, 10}, {20, 30}, {40, 50}, {60, 70}, {80, 90}, {100, 110}}},
        // A line 3000 below the page whose stroke reaches only 2000 across.
        {"passing below the page", 3100, 2000, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlatSubpath subpaths[] = {horizontal(-1'000'000, 1'000'000, c.y)};
        const std::vector<double> entries = {10, 10};
        const DashWindow window{-5000, -5000, 5100, 5100, 5000, c.half_width, c.cap_reach};
        const auto dashes = cut_dashes(subpaths, entries, 0, &window);
        ASSERT_TRUE(dashes.has_value());
        expect_extents(*dashes, c.kept);
    }
}

// Past the cap on kept dashes the path is stroked solid; dashes that miss
// the window are not counted.
TEST(CutDashes, MoreDashesThanTheCapStrokeSolid) {
    struct Case {
        const char* name;
        double length;
        std::size_t max_dashes;
        std::optional<std::size_t> dashes;  // none: solid
    };
    const Case cases[] = {
        {"at the cap", 100, 5, 5},
        {"one past the cap", 100, 4, std::nullopt},
        {"many outside the window", 10'000, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlatSubpath subpaths[] = {horizontal(0, c.length)};
        const std::vector<double> entries = {10, 10};
        // The dashes that start at 0 to 80 meet it.
        const DashWindow window{-1, -1, 95, 100};
        const auto dashes = cut_dashes(subpaths, entries, 0, &window, c.max_dashes);
        ASSERT_EQ(dashes.has_value(), c.dashes.has_value());
        if (dashes) {
            EXPECT_EQ(dashes->size(), *c.dashes);
        }
    }
}

TEST(CutDashes, NonFiniteEntriesEnd) {
    // Entries scaled by an infinite matrix factor; the cut must end, and
    // whatever it gives is a plain list.
    const std::vector<double> patterns[] = {{inf, inf}, {inf, -inf}, {1, nan}, {nan, 1}};
    const FlatSubpath subpaths[] = {horizontal(0, 10), FlatSubpath{{{0, 0}, {4, 0}, {4, 4}}, true}};
    for (const std::vector<double>& entries : patterns) {
        SCOPED_TRACE(entries[0]);
        const auto dashes = cut_dashes(subpaths, entries, 0);
        if (dashes) {
            for (const DevicePolygon& dash : *dashes)
                EXPECT_GE(dash.size(), 2u);
        }
    }
}

}  // namespace path_dashes_test
}  // namespace zarn::render

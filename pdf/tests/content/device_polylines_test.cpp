/*
 * Pins down how path operations become lists of device points, and how a point budget cuts them
 * short. The build tests run a small operation list through build_device_polylines into a
 * DevicePolylines, then copy its ranges out with lines_of and rect_flags to compare them with
 * literal tables. The same value can be built into again, so no state may survive from the build
 * before. The later tests take polyline_lists, which applies a limit of its own when copying out,
 * and flatten_cubic_adaptive, the curve step, called directly with a starting depth.
 */
#include "pdf/src/content/interpreter/path_ops/device_polylines.h"
#include "pdf/tests/content/path_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace device_polylines_test {

using Ops = std::vector<SubpathOp>;
using Lines = std::vector<std::vector<core::Point>>;

// The largest size_t, a budget that no case here can reach, so truncated has to stay false with
// it.
constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

// Copies the points of each range through line(range), in the order of the ranges, so that results
// compare by value with nested braces.
Lines lines_of(const DevicePolylines& polylines) {
    Lines out;
    for (const PolylineRange& range : polylines.lines) {
        auto line = polylines.line(range);
        out.emplace_back(line.begin(), line.end());
    }
    return out;
}

// Follows the same order as lines_of, so entry i of both results describes the same polyline.
std::vector<bool> rect_flags(const DevicePolylines& polylines) {
    std::vector<bool> out;
    for (const PolylineRange& range : polylines.lines)
        out.push_back(range.from_rect);
    return out;
}

TEST(DevicePolylines, SubpathsBecomePolylines) {
    struct Case {
        std::string_view name;
        Ops ops;
        Lines lines;
        std::vector<bool> from_rect;
    };
    // RectSegment holds x, y, width and height: {1, 2, 3, 4} gives (1,2), (1+3,2), (4,2+4) and
    // (1,6). Its first corner is not repeated at the end, whereas ClosePath does append the first
    // point. The close is left out when the last point already lies on the start: (5e-7,-5e-7) is
    // within 1e-6 of (0,0), so that line keeps three points.
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"line", {{core::MoveTo{0, 0}}, {core::LineTo{10, 0}}}, {{{0, 0}, {10, 0}}}, {false}},
        {"a single point is discarded", {{core::MoveTo{5, 5}}}, {}, {}},
        {"a move ends the polyline",
         {{core::MoveTo{0, 0}}, {core::LineTo{1, 0}}, {core::MoveTo{5, 5}}, {core::LineTo{6, 6}}},
         {{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}},
         {false, false}},
        {"close repeats the first point",
         {{core::MoveTo{0, 0}}, {core::LineTo{10, 0}}, {core::LineTo{10, 10}}, {core::ClosePath{}}},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
         {false}},
        {"close within 1e-6 of the first point adds nothing",
         {{core::MoveTo{0, 0}}, {core::LineTo{10, 0}}, {core::LineTo{5e-7, -5e-7}}, {core::ClosePath{}}},
         {{{0, 0}, {10, 0}, {5e-7, -5e-7}}},
         {false}},
        {"a rectangle is its four corners",
         {{core::RectSegment{1, 2, 3, 4}}},
         {{{1, 2}, {4, 2}, {4, 6}, {1, 6}}},
         {true}},
        {"a rectangle ends the polyline before it",
         {{core::MoveTo{0, 0}}, {core::LineTo{1, 0}}, {core::RectSegment{1, 2, 3, 4}}},
         {{{0, 0}, {1, 0}}, {{1, 2}, {4, 2}, {4, 6}, {1, 6}}},
         {false, true}},
        // A line right after a rectangle starts a polyline of its own, from
        // nothing: the rectangle's corner is not its first point.
        {"line after a rectangle",
         {{core::RectSegment{1, 2, 3, 4}}, {core::LineTo{9, 9}}, {core::LineTo{9, 10}}},
         {{{1, 2}, {4, 2}, {4, 6}, {1, 6}}, {{9, 9}, {9, 10}}},
         {true, false}},
        // A curve on an empty polyline starts at the current point: here the
        // subpath start that the close returned to.
        {"curve after close",
         {{core::MoveTo{0, 0}}, {core::LineTo{4, 0}}, {core::ClosePath{}}, {core::CurveTo{1, 0, 2, 0, 3, 0}}},
         {{{0, 0}, {4, 0}, {0, 0}}, {{0, 0}, {3, 0}}},
         {false, false}},
        {"curve without a move starts at the origin",
         {{core::CurveTo{1, 0, 2, 0, 3, 0}}},
         {{{0, 0}, {3, 0}}},
         {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePolylines polylines;
        build_device_polylines(c.ops, core::identity_transform, unbounded, polylines);
        EXPECT_EQ(lines_of(polylines), c.lines);
        EXPECT_EQ(rect_flags(polylines), c.from_rect);
        // Dropping a lone point, as the single MoveTo case does, does not count as truncation; the
        // flag speaks of the budget.
        EXPECT_FALSE(polylines.truncated);
    }
}

// The matrix {0, 1, -1, 0, 10, 20} maps (x, y) to (10 - y, 20 + x), a quarter turn and a shift. So
// (1,2) becomes (8,21) and (3,4) becomes (6,23). A rectangle is mapped corner by corner and keeps
// its corner order: (1,1) becomes (9,21).
TEST(DevicePolylines, PointsGoThroughTheMatrix) {
    DevicePolylines polylines;
    const Ops ops = {{core::MoveTo{1, 2}}, {core::LineTo{3, 4}}, {core::RectSegment{0, 0, 1, 1}}};
    build_device_polylines(ops, core::Transform{0, 1, -1, 0, 10, 20}, unbounded, polylines);
    EXPECT_EQ(lines_of(polylines), (Lines{{{8, 21}, {6, 23}}, {{10, 20}, {10, 21}, {9, 21}, {9, 20}}}));
}

// The scratch value is rebuilt, not appended to.
TEST(DevicePolylines, BuildingAgainStartsOver) {
    DevicePolylines polylines;
    // A rectangle needs four points, so a budget of 2 sets truncated. The second build must
    // therefore clear the flag as well as the points and ranges.
    build_device_polylines(Ops{{core::RectSegment{0, 0, 1, 1}}}, core::identity_transform, 2, polylines);
    EXPECT_TRUE(polylines.truncated);
    build_device_polylines(Ops{{core::MoveTo{0, 0}}, {core::LineTo{1, 1}}}, core::identity_transform, unbounded,
                           polylines);
    EXPECT_EQ(lines_of(polylines), (Lines{{{0, 0}, {1, 1}}}));
    EXPECT_FALSE(polylines.truncated);
}

// The budget counts points over the whole path, not per polyline. Lines and curves are cut at the
// point that no longer fits, while a rectangle goes in whole or not at all.
TEST(DevicePolylines, PointBudgetKeepsWhatFits) {
    const Ops zigzag = {{core::MoveTo{0, 0}}, {core::LineTo{1, 0}}, {core::LineTo{2, 0}},
                        {core::MoveTo{0, 5}}, {core::LineTo{1, 5}}, {core::LineTo{2, 5}}};
    // Three points and the closing one make four. With a budget of 4 the close still fits, but the
    // line to (7,7) asks for one more point, which is why that case expects truncated although its
    // closed polyline is complete.
    const Ops closed = {{core::MoveTo{0, 0}}, {core::LineTo{1, 0}}, {core::LineTo{1, 1}}, {core::ClosePath{}},
                        {core::LineTo{7, 7}}};
    // Two points for the line and four for the rectangle make six. A budget of 5 leaves room for
    // three corners, and none of them is kept.
    const Ops rects = {{core::MoveTo{0, 0}}, {core::LineTo{1, 0}}, {core::RectSegment{0, 0, 1, 1}}};
    struct Case {
        std::string_view name;
        // A reference to one of the lists above, which must outlive the table.
        const Ops& ops;
        std::size_t budget;
        Lines lines;
        bool truncated;
    };
    // The zigzag has two polylines of three points. A budget of 4 leaves one point for the second,
    // and one point is no line, so the result holds three points, fewer than the budget allows.
    const Case cases[] = {
        {"exactly enough", zigzag, 6, {{{0, 0}, {1, 0}, {2, 0}}, {{0, 5}, {1, 5}, {2, 5}}}, false},
        {"the current polyline keeps its first points", zigzag, 5, {{{0, 0}, {1, 0}, {2, 0}}, {{0, 5}, {1, 5}}}, true},
        {"a single kept point is dropped", zigzag, 4, {{{0, 0}, {1, 0}, {2, 0}}}, true},
        // The closing point is the one past the budget: the closed polyline
        // keeps its other points.
        {"close past the budget", closed, 3, {{{0, 0}, {1, 0}, {1, 1}}}, true},
        {"close within the budget", closed, 4, {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}, true},
        {"a rectangle that does not fit is dropped whole", rects, 5, {{{0, 0}, {1, 0}}}, true},
        {"a rectangle that fits", rects, 6, {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePolylines polylines;
        build_device_polylines(c.ops, core::identity_transform, c.budget, polylines);
        EXPECT_EQ(lines_of(polylines), c.lines);
        EXPECT_EQ(polylines.truncated, c.truncated);
        // Measures the storage behind the ranges, so points left there without a range would count
        // against the budget too.
        EXPECT_LE(polylines.points.size(), c.budget);
    }
}

TEST(DevicePolylines, CurvesStopAtTheBudget) {
    // Control points far from the chord: the curve flattens to 256 points.
    const Ops ops = {{core::MoveTo{0, 0}}, {core::CurveTo{1e6, 1e6, -1e6, 1e6, 1, 0}}};
    DevicePolylines polylines;
    // The MoveTo point takes one place, which leaves 99 for the curve; the cut falls inside the
    // curve and its first points stay.
    build_device_polylines(ops, core::identity_transform, 100, polylines);
    EXPECT_TRUE(polylines.truncated);
    ASSERT_EQ(polylines.lines.size(), 1u);
    EXPECT_EQ(polylines.line(polylines.lines[0]).size(), 100u);
    // One start point and 256 curve points are exactly 257, so nothing is cut.
    build_device_polylines(ops, core::identity_transform, 257, polylines);
    EXPECT_FALSE(polylines.truncated);
    EXPECT_EQ(polylines.line(polylines.lines[0]).size(), 257u);
}

// Here the build is complete and the limit is applied while copying out. Of six points, a limit of
// 5 keeps two of the second polyline, 4 would keep one and so drops that polyline, and 1 leaves no
// polyline at all.
TEST(DevicePolylines, PolylineListsHoldAtMostTheirPoints) {
    DevicePolylines polylines;
    build_device_polylines(Ops{{core::MoveTo{0, 0}}, {core::LineTo{1, 0}}, {core::LineTo{2, 0}},
                               {core::MoveTo{0, 5}}, {core::LineTo{1, 5}}, {core::LineTo{2, 5}}},
                           core::identity_transform, unbounded, polylines);
    struct Case {
        std::size_t max_points;
        Lines lines;
        bool cut;
    };
    const Case cases[] = {
        {6, {{{0, 0}, {1, 0}, {2, 0}}, {{0, 5}, {1, 5}, {2, 5}}}, false},
        {5, {{{0, 0}, {1, 0}, {2, 0}}, {{0, 5}, {1, 5}}}, true},
        {4, {{{0, 0}, {1, 0}, {2, 0}}}, true},
        {1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_points);
        // Starts false for each case, so a true can come only from the call.
        bool cut = false;
        EXPECT_EQ(polyline_lists(polylines, c.max_points, cut), c.lines);
        EXPECT_EQ(cut, c.cut);
    }
}

TEST(FlattenCubic, PointCountStaysWithinItsBounds) {
    struct Case {
        std::string_view name;
        core::Point p0, p1, p2, p3;
        std::size_t points;
    };
    // The count leaves out p0. One point means the curve was replaced by its end point, as happens
    // when the controls are near the chord or when the end equals the start, however far away the
    // controls are. The upper bound is 256 = 2^8 points, from eight levels of halving.
    const Case cases[] = {
        {"straight", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 1},
        {"controls within half a unit of the chord", {0, 0}, {10, 0.5}, {20, -0.5}, {30, 0}, 1},
        {"end on the start", {5, 5}, {100, 100}, {-100, 300}, {5, 5}, 1},
        {"controls far from the chord", {0, 0}, {1e6, 1e6}, {-1e6, 1e6}, {1, 0}, 256},
        {"NaN controls subdivide to the depth limit", {0, 0}, {NAN, NAN}, {NAN, NAN}, {10, 0}, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::Point> out;
        flatten_cubic_adaptive(out, 0, c.p0, c.p1, c.p2, c.p3);
        ASSERT_EQ(out.size(), c.points);
        // For NaN controls just the count is checked, not the end point.
        if (!std::isnan(c.p1.x)) {
            EXPECT_EQ(out.back(), c.p3);
        }
    }
}

TEST(FlattenCubic, PointsLieOnTheCurveAndAppendToTheList) {
    const core::Point p0{0, 0}, p1{0, 100}, p2{100, 100}, p3{100, 0};
    // Starts with a marker point, to show that the function appends to what the list already
    // holds.
    std::vector<core::Point> out = {{-1, -1}};
    flatten_cubic_adaptive(out, 0, p0, p1, p2, p3);
    ASSERT_GT(out.size(), 3u);
    // The marker and at most 256 curve points.
    EXPECT_LE(out.size(), 257u);
    EXPECT_EQ(out[0], (core::Point{-1, -1}));  // kept; p0 itself is not appended
    EXPECT_EQ(out.back(), p3);
    // Every point is a de Casteljau split point, so it is the curve's point
    // at some t = k / 256.
    auto at = [&](double t) {
        // The Bernstein form with the zero terms left out: x takes p2 and p3, y takes p1 and p2,
        // all with coordinate 100. At t = 0.5 it gives x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 =
        // 75.
        double u = 1 - t;
        return core::Point{3 * u * t * t * 100 + t * t * t * 100, 3 * u * u * t * 100 + 3 * u * t * t * 100};
    };
    // Index 0 is the marker, which is not on the curve. Each other point is searched for among all
    // 257 values of k, with 1e-9 allowed for rounding.
    for (std::size_t i = 1; i < out.size(); ++i) {
        bool on_curve = false;
        for (int k = 0; k <= 256 && !on_curve; ++k) {
            core::Point expected = at(k / 256.0);
            on_curve = std::abs(expected.x - out[i].x) < 1e-9 && std::abs(expected.y - out[i].y) < 1e-9;
        }
        EXPECT_TRUE(on_curve) << i;
    }
    // In order along the curve: x grows with t.
    for (std::size_t i = 2; i < out.size(); ++i)
        EXPECT_GT(out[i].x, out[i - 1].x);
}

// Starting at depth 8, the limit, the curve is not split again: p3 is appended and the far
// controls are ignored.
TEST(FlattenCubic, DepthLimitEndsAtOnce) {
    std::vector<core::Point> out;
    flatten_cubic_adaptive(out, 8, {0, 0}, {0, 1e6}, {10, -1e6}, {10, 0});
    EXPECT_EQ(out, (std::vector<core::Point>{{10, 0}}));
}

}  // namespace device_polylines_test
}  // namespace zarn::pdf

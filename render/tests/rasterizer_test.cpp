#include "render/src/rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zarn::render {
namespace rasterizer_test {

using Contour = std::vector<font::OutlinePoint>;

font::OutlinePoint on(double x, double y) { return {x, y, true}; }
font::OutlinePoint off(double x, double y) { return {x, y, false}; }

// A rectangle from (x0, y0) to (x1, y1) in outline units, counter-clockwise
// (y up) unless `reversed`.
Contour box(double x0, double y0, double x1, double y1, bool reversed = false) {
    Contour c{on(x0, y0), on(x1, y0), on(x1, y1), on(x0, y1)};
    if (reversed)
        std::reverse(c.begin(), c.end());
    return c;
}

// Covered area in square pixels: the coverage bytes summed, over 255.
double covered_area(const CoverageBitmap& bitmap) {
    return std::accumulate(bitmap.coverage.begin(), bitmap.coverage.end(), 0.0) / 255.0;
}

std::optional<CoverageBitmap> rasterize(const std::vector<Contour>& contours,
                                        OutlineCurves curves = OutlineCurves::Quadratic, double scale = 1,
                                        double x_offset = 0, double y_offset = 0) {
    return rasterize_fill(contours, nullptr, nullptr, curves, scale, x_offset, y_offset);
}

TEST(RasterizeFill, ReadsOffCurveRunsAsQuadraticOrCubicCurves) {
    // Areas worked out by hand. The TrueType D: (0,0) on, (80,0) and
    // (80,80) off, (0,80) on. Read as quadratics there is an implied point
    // at (80,40): the triangle (0,0) (80,40) (0,80) of 3200 plus two
    // parabolic caps of 2/3 × 1600 each. Read as one cubic, x = 240t(1−t)
    // and y = 80t²(3 − 2t), so the area ∫x dy = 115200 ∫t²(1−t)² dt = 3840.
    const Contour d_shape{on(0, 0), off(80, 0), off(80, 80), on(0, 80)};
    // A blob of control points only, corners (±40, ±40) around (50, 50):
    // the diamond of its implied midpoints (3200) plus four caps of
    // 2/3 × 800.
    const Contour blob{off(10, 10), off(90, 10), off(90, 90), off(10, 90)};
    // Three control points in a row: (0,0) on, (60,0) (60,60) (0,60) off.
    // Quadratic: implied points (60,30) and (30,60); the triangle (0,0)
    // (60,30) (30,60) has area 1350, and the three caps add 2/3 of 900,
    // 450 and 900.
    const Contour three_off{on(0, 0), off(60, 0), off(60, 60), off(0, 60)};
    struct Case {
        const char* name;
        Contour contour;
        OutlineCurves curves;
        double area;
    };
    const Case cases[] = {
        {"two off-curve points, quadratic", d_shape, OutlineCurves::Quadratic, 3200 + 2 * 1600 * 2.0 / 3},
        {"two off-curve points, cubic", d_shape, OutlineCurves::Cubic, 3840},
        {"only off-curve points, quadratic", blob, OutlineCurves::Quadratic, 3200 + 4 * 800 * 2.0 / 3},
        {"only off-curve points, cubic reading", blob, OutlineCurves::Cubic, 3200 + 4 * 800 * 2.0 / 3},
        {"three off-curve points, quadratic", three_off, OutlineCurves::Quadratic, 1350 + (900 + 450 + 900) * 2.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = rasterize({c.contour}, c.curves, 1, 0, 100);
        ASSERT_TRUE(bitmap);
        EXPECT_NEAR(covered_area(*bitmap), c.area, c.area * 0.01);
    }
}

TEST(RasterizeFill, HintedPointsAtScaleOneAreQuadraticToo) {
    // Points already on the device grid (scale 1) keep the quadratic
    // reading: the same D, offset to where a pen would put it.
    const Contour d_shape{on(0, 0), off(80, 0), off(80, 80), on(0, 80)};
    auto bitmap = rasterize({d_shape}, OutlineCurves::Quadratic, 1, 12, 95);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->left, 12);
    EXPECT_EQ(bitmap->top, 15);
    EXPECT_NEAR(covered_area(*bitmap), 3200 + 2 * 1600 * 2.0 / 3, 40);
}

TEST(RasterizeFill, GridFitsFirstWithStemHintsOrHintParameters) {
    // At 0.02 pixel per unit the box is 0.96 pixel wide (x 2 to 2.96) and
    // 10.2 tall (device y 9.8 to 20). The stem takes its sides to x 2 and
    // 3; the zone takes the top, 510, to 500 (device y 10).
    const std::vector<Contour> contours{box(100, 0, 148, 510)};
    const std::vector<font::StemHint> stems{{100, 48}};
    const StemHints vertical{{}, stems};
    font::PsHintParams zones;
    zones.blue_values = {{-15, 0}, {510, 525}};
    struct Case {
        const char* name;
        const StemHints* hints;
        const font::PsHintParams* params;
        std::int32_t top;
        std::uint32_t height;
        std::uint8_t bottom_row;
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr, 9, 11, 245},
        {"stem hints", &vertical, nullptr, 9, 11, 255},
        {"hint parameters", nullptr, &zones, 10, 10, 245},
        {"both", &vertical, &zones, 10, 10, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = rasterize_fill(contours, c.hints, c.params, OutlineCurves::Cubic, 0.02, 0, 20);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->left, 2);
        EXPECT_EQ(bitmap->width, 1u);
        EXPECT_EQ(bitmap->top, c.top);
        ASSERT_EQ(bitmap->height, c.height);
        EXPECT_EQ(bitmap->coverage.back(), c.bottom_row);
    }
}

TEST(RasterizeFill, ExactCoverageOfSquaresAndOverlaps) {
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        std::uint32_t width;
        std::vector<std::uint8_t> coverage;
    };
    const Case cases[] = {
        {"unit square on one pixel", {box(0, 0, 1, 1)}, 1, {255}},
        {"left half of the pixel", {box(0, 0, 0.5, 1)}, 1, {128}},
        {"a quarter of each of four pixels", {box(0.5, 0.5, 1.5, 1.5)}, 2, {64, 64, 64, 64}},
        {"same orientation overlapping saturates", {box(0, 0, 2, 1), box(1, 0, 3, 1)}, 3, {255, 255, 255}},
        {"opposite orientation overlap cancels", {box(0, 0, 2, 1), box(1, 0, 3, 1, true)}, 3, {255, 0, 255}},
        {"a single point is a blank pixel", {{on(0.5, 0.5)}}, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // y offset: the contours' top edge at device row 0.
        double top = 0;
        for (const Contour& contour : c.contours)
            for (const font::OutlinePoint& p : contour)
                top = std::max(top, std::ceil(p.y));
        auto bitmap = rasterize(c.contours, OutlineCurves::Quadratic, 1, 0, top);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, c.width);
        EXPECT_EQ(bitmap->coverage, c.coverage);
        EXPECT_EQ(bitmap->dx_min, 0);
        EXPECT_EQ(bitmap->dx_max, 0);
    }
}

TEST(RasterizeFill, StandsNearlyUprightTallEdgesUpright) {
    struct Case {
        double lean;  // x per row of the stem's sides
        bool upright;
    };
    const Case cases[] = {{0.1, true}, {-0.1, true}, {0.15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lean);
        // A stem 4 pixels wide and 10 rows tall, leaning by `lean` per row.
        const Contour stem{on(2, 0), on(6, 0), on(6 + 10 * c.lean, 10), on(2 + 10 * c.lean, 10)};
        auto bitmap = rasterize({stem}, OutlineCurves::Quadratic, 1, 0, 10);
        ASSERT_TRUE(bitmap);
        bool same_rows = true;
        for (std::uint32_t r = 1; r < bitmap->height; ++r) {
            same_rows = same_rows && std::equal(bitmap->coverage.begin(), bitmap->coverage.begin() + bitmap->width,
                                                bitmap->coverage.begin() + std::ptrdiff_t(r) * bitmap->width);
        }
        EXPECT_EQ(same_rows, c.upright);
    }
}

TEST(RasterizeFill, AControlPointOnTheChordIsAStraightEdge) {
    const Contour curved{on(0, 0), on(10, 0), off(10.02, 5), on(10, 10), on(0, 10)};
    const Contour straight{on(0, 0), on(10, 0), on(10, 10), on(0, 10)};
    auto a = rasterize({curved}, OutlineCurves::Quadratic, 1, 0.3, 10.3);
    auto b = rasterize({straight}, OutlineCurves::Quadratic, 1, 0.3, 10.3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->coverage, b->coverage);
}

TEST(RasterizeFill, SizeLimits) {
    struct Case {
        const char* name;
        double width;
        double height;
        bool drawn;
    };
    const Case cases[] = {
        {"8500 tall", 1, 8500, true},
        {"8501 tall", 1, 8501, false},
        {"25500 wide and 10 tall", 25500, 10, true},
        {"25501 wide", 25501, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = rasterize({box(0, 0, c.width, c.height)}, OutlineCurves::Quadratic, 1, 0, c.height);
        ASSERT_EQ(bitmap.has_value(), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(bitmap->width, std::uint32_t(c.width));
            EXPECT_EQ(bitmap->height, std::uint32_t(c.height));
        }
    }
}

TEST(RasterizeFill, NothingToDraw) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        double scale;
    };
    const Case cases[] = {
        {"no contours", {}, 1},
        {"only empty contours", {{}, {}}, 1},
        {"zero scale", {box(0, 0, 4, 4)}, 0},
        {"negative scale", {box(0, 0, 4, 4)}, -1},
        {"scale not a number", {box(0, 0, 4, 4)}, nan},
        {"points not numbers", {{on(nan, nan), on(nan, 1), off(nan, nan)}}, 1},
        {"a control point far away", {{on(0, 0), off(1e12, 5), on(10, 10)}}, 1},
        {"infinite points", {{on(-inf, 0), on(inf, 0), on(0, inf)}}, 1},
        {"an infinite scale", {box(0, 0, 4, 4)}, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(rasterize(c.contours, OutlineCurves::Quadratic, c.scale));
        EXPECT_FALSE(rasterize(c.contours, OutlineCurves::Cubic, c.scale));
    }
}

TEST(RasterizeFill, HostileCurvesFinishWithBoundedWork) {
    // Control points far out but the curves' ends close together: the
    // flattening is capped, the box check throws the outline away.
    Contour spiky;
    for (int i = 0; i < 200; ++i) {
        spiky.push_back(on(i, 0));
        spiky.push_back(off(i + 0.5, 1e9));
        spiky.push_back(off(i + 0.7, -1e9));
    }
    EXPECT_FALSE(rasterize({spiky}, OutlineCurves::Cubic));
    EXPECT_FALSE(rasterize({spiky}, OutlineCurves::Quadratic));
}

TEST(FlattenCubic, StopsWhenFlatOrSixteenHalvingsDeep) {
    struct Case {
        const char* name;
        PixelPoint p1;
        PixelPoint p2;
        std::size_t most_points;
    };
    const Case cases[] = {
        {"controls on the chord", {3, 0}, {6, 0}, 1},
        {"a gentle bend", {3, 2}, {6, 2}, 64},
        {"an absurd bend", {0, 1e15}, {10, -1e15}, 1u << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PixelPoint> points{{0, 0}};
        flatten_cubic(points, 0, {0, 0}, c.p1, c.p2, {10, 0});
        EXPECT_LE(points.size() - 1, c.most_points);
        EXPECT_EQ(points.back().x, 10);
        EXPECT_EQ(points.back().y, 0);
    }
}

TEST(AccumulateEdgeRow, AdditionsSumToTheSignedHeightInTheRow) {
    struct Case {
        const char* name;
        RasterEdge edge;
        std::int64_t row;
        double height;  // signed height inside the row
    };
    const Case cases[] = {
        {"upright inside a column", {0, 4, 2.5, 0, 1}, 1, 1},
        {"upright, running up", {0, 4, 2.5, 0, -1}, 1, -1},
        {"ending inside the row", {0, 1.25, 2.5, 0, 1}, 1, 0.25},
        {"across two columns", {0, 1, 1.5, 1, 1}, 0, 1},
        {"across three columns", {0, 1, 1.5, 2, 1}, 0, 1},
        {"across many columns", {0, 1, 0.25, 7.5, -1}, 0, -1},
        {"starting left of the row's cut", {2, 6, 9, -1.5, 1}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> acc(12, 0.0);
        accumulate_edge_row(acc, 12, c.edge, c.row);
        EXPECT_NEAR(std::accumulate(acc.begin(), acc.end(), 0.0), c.height, 1e-12);
    }
}

TEST(AccumulateEdgeRow, GivesEachColumnTheAreaRightOfTheEdge) {
    // An edge from (1, 0) to (3, 1) running down: the running sum is the
    // part of each pixel right of it: 1/4 of column 1, 3/4 of column 2.
    std::vector<double> acc(5, 0.0);
    accumulate_edge_row(acc, 5, RasterEdge{0, 1, 1, 2, 1}, 0);
    std::vector<double> running;
    double sum = 0;
    for (double a : acc)
        running.push_back(sum += a);
    const std::vector<double> expected{0, 0.25, 0.75, 1, 1};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(running[i], expected[i], 1e-12) << "column " << i;
}

TEST(AccumulateEdgeRow, AddsNothingOutsideTheBitmap) {
    std::vector<double> acc(4, 0.0);
    accumulate_edge_row(acc, 4, RasterEdge{0, 1, 6, 0, 1}, 0);
    accumulate_edge_row(acc, 4, RasterEdge{0, 1, 1, 0, 1}, 3);
    EXPECT_EQ(acc, std::vector<double>(4, 0.0));
}

}  // namespace rasterizer_test
}  // namespace zarn::render

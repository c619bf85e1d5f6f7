/*
 * Checks how paths become device-pixel polylines and how those are filled and stroked. The
 * flattening tests call the flatteners directly and compare points, while the drawing tests build
 * a path with small helpers, send it through a scene and read the canvas back as character
 * pictures or pixels. A scene keeps one canvas and one paint budget over its draws, so a later
 * path paints over, and spends after, an earlier one. Most tests loop over a table of named cases,
 * and the trace puts the case name in a failure message.
 */
#include "render/src/path_paint.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarn::render {
namespace path_paint_test {

using fixtures::black;
using fixtures::Canvas;
using fixtures::red;
using fixtures::white;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

core::PathSegment move(double x, double y) { return {core::MoveTo{x, y}}; }
core::PathSegment line(double x, double y) { return {core::LineTo{x, y}}; }
// The arguments are the two control points and then the end point. The start is not given, since
// it is wherever the previous segment left off.
core::PathSegment curve(double c1x, double c1y, double c2x, double c2y, double ex, double ey) {
    return {core::CurveTo{c1x, c1y, c2x, c2y, ex, ey}};
}
core::PathSegment close() { return {core::ClosePath{}}; }

// ASSERT_EQ leaves this helper only, so the calling test goes on after a size mismatch; it stands
// before the loop because the loop indexes both lists by the expected size. The tolerance of 1e-9
// still tells apart points that differ by 5e-7, and a not-a-number coordinate fails it.
void expect_points(const DevicePolygon& actual, const DevicePolygon& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
    }
}

TEST(FlattenPath, SegmentsBecomeSubpaths) {
    // A closed subpath is expected to repeat its start as the last point as well as carry the
    // flag. The exception is a last point already at the start: in the case ending at (0, 5e-7)
    // that point stays as it is, nothing is added, and the flag is still true.
    struct Expected {
        DevicePolygon points;
        bool closed;
    };
    struct Case {
        const char* name;
        std::vector<core::PathSegment> segments;
        std::vector<Expected> subpaths;
    };
    // Page top 100 at scale 1: device y = 100 − y.
    const Case cases[] = {
        {"move and lines: one open subpath",
         {move(1, 2), line(3, 4), line(5, 6)},
         {{{{1, 98}, {3, 96}, {5, 94}}, false}}},
        {"a move alone draws nothing", {move(1, 2)}, {}},
        {"a later move drops a lone point", {move(1, 2), move(3, 4), line(5, 6)}, {{{{3, 96}, {5, 94}}, false}}},
        {"a move ends the open subpath",
         {move(1, 2), line(3, 4), move(5, 6), line(7, 8)},
         {{{{1, 98}, {3, 96}}, false}, {{{5, 94}, {7, 92}}, false}}},
        {"a line with no move starts at the origin", {line(3, 4)}, {{{{0, 100}, {3, 96}}, false}}},
        {"close appends the start point",
         {move(0, 0), line(10, 0), line(10, 10), close()},
         {{{{0, 100}, {10, 100}, {10, 90}, {0, 100}}, true}}},
        {"close at the start point appends nothing",
         {move(0, 0), line(10, 0), line(0, 5e-7), close()},
         {{{{0, 100}, {10, 100}, {0, 100 - 5e-7}}, true}}},
        {"a line after close starts at the closed subpath's start",
         {move(1, 1), line(5, 1), close(), line(1, 5)},
         {{{{1, 99}, {5, 99}, {1, 99}}, true}, {{{1, 99}, {1, 95}}, false}}},
        {"a move and close alone draw nothing", {move(1, 1), close()}, {}},
        {"close with nothing open, then a line from the origin", {close(), line(3, 3)}, {{{{0, 100}, {3, 97}}, false}}},
        {"a curve with no move starts at the origin",
         {curve(0, 0, 4, 0, 4, 0)},
         {{{{0, 100}, {4, 100}}, false}}},
        {"a curve whose control points lie within a quarter pixel of the chord is one segment",
         {move(0, 0), curve(3, 0.2, 6, -0.2, 9, 0)},
         {{{{0, 100}, {9, 100}}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subpaths = flatten_path(c.segments, core::Transform{}, fixtures::unit_geometry(100));
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // the actual count.
        ASSERT_EQ(subpaths.size(), c.subpaths.size());
        for (std::size_t i = 0; i < subpaths.size(); ++i) {
            SCOPED_TRACE(i);
            expect_points(subpaths[i].points, c.subpaths[i].points);
            EXPECT_EQ(subpaths[i].closed, c.subpaths[i].closed);
        }
    }
}

TEST(FlattenPath, MapsThroughTheMatrixThenThePage) {
    // (1, 1) → page (2 + 10, 2) by the matrix, then ((12 − 5) × 0.5,
    // (100 − 2) × 0.5) on the page. Not-a-number spreads through the
    // matrix (0 × NaN is NaN) and gives 0; huge values are held at 1e9.
    const std::vector<core::PathSegment> segments{move(1, 1), line(3, 0), line(nan, 1), line(1e300, -1e300)};
    // The second point, (3, 0), goes to (2 × 3 + 10, 0) = (16, 0) and then to ((16 − 5) × 0.5, 100
    // × 0.5) = (5.5, 50). The last point has a hugely negative y, which the page flip turns
    // positive, so both its coordinates end at +1e9.
    const auto subpaths = flatten_path(segments, core::Transform{2, 0, 0, 2, 10, 0}, PageGeometry{5, 100, 0.5});
    ASSERT_EQ(subpaths.size(), 1u);
    expect_points(subpaths[0].points, {{3.5, 49}, {5.5, 50}, {0, 0}, {1e9, 1e9}});
}

TEST(FlattenPathCubic, StaysWithinAQuarterPixelOfTheCurve) {
    const PixelPoint p0{0, 0}, p1{0, 40}, p2{60, 60}, p3{80, 0};
    // The flattener appends to the list and does not add the start itself, so the caller puts p0
    // in first.
    std::vector<PixelPoint> points{p0};
    flatten_path_cubic(points, p0, p1, p2, p3);
    ASSERT_GT(points.size(), 8u);
    // Compared exactly, not within a tolerance: the last point has to be the given end point
    // itself, not one computed near it.
    EXPECT_EQ(points.back().x, p3.x);
    EXPECT_EQ(points.back().y, p3.y);
    // Every point of the curve lies near the polyline.
    for (int k = 0; k <= 400; ++k) {
        // Samples the curve at 401 evenly spaced parameters, both ends included, using the
        // Bernstein form with s = 1 − t.
        const double t = k / 400.0;
        const double s = 1 - t;
        const PixelPoint c{s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
                           s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y};
        double nearest = inf;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const PixelPoint a = points[i - 1], b = points[i];
            const double dx = b.x - a.x, dy = b.y - a.y;
            // Projects the sample onto the piece from a to b; the clamp makes the distance run to
            // the piece itself and not to its endless line. If a and b were equal, u would be 0/0,
            // not a number, and std::min with nearest as its first argument would then keep
            // nearest, so the order of those arguments matters.
            const double u = std::clamp(((c.x - a.x) * dx + (c.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(a.x + u * dx - c.x, a.y + u * dy - c.y));
        }
        EXPECT_LE(nearest, 0.25) << "t = " << t;
    }
}

TEST(FlattenPathCubic, FollowsACurveRunningPastItsChordAndBack) {
    // Control points in line with the chord but beyond its end: the curve
    // x(t) = 90t(1 − t) + 10t³ runs out to 23.94 (t ≈ 0.55) and back to 10.
    const PixelPoint p0{0, 5}, p1{30, 5}, p2{30, 5}, p3{10, 5};
    std::vector<PixelPoint> points{p0};
    flatten_path_cubic(points, p0, p1, p2, p3);
    // The control points lie on the chord's own line, so a flatness test that measured only the
    // distance from that line would find 0 and draw one segment to x = 10. The furthest x would
    // then be 10, far from 23.94.
    double furthest = 0;
    for (PixelPoint p : points)
        furthest = std::max(furthest, p.x);
    EXPECT_NEAR(furthest, 23.94, 0.25);
    EXPECT_EQ(points.back().x, 10);
}

TEST(FlattenPathCubic, HugeCurvesAreCappedAndEndAtTheirEndPoint) {
    // Both bounds count the points added after the start. A cap of 0 gives the same result as a
    // cap of 1, because the end point is added in either case.
    struct Case {
        const char* name;
        std::size_t max_points;
        std::size_t at_least;
        std::size_t at_most;
    };
    // The cap stops splitting while the pieces still pending could pass
    // it, so a curve this large ends a few points short of it.
    const Case cases[] = {
        {"the default cap", limits::max_curve_points, 4096 - 20, 4096},
        {"a smaller cap", 100, 100 - 20, 100},
        {"a cap of one keeps the end point only", 1, 1, 1},
        {"a cap of zero still ends the curve", 0, 1, 1},
    };
    // A loop a billion pixels wide would take some 100,000 points.
    const PixelPoint p0{0, 0}, p1{1e9, 1e9}, p2{-1e9, 1e9}, p3{10, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PixelPoint> points{p0};
        flatten_path_cubic(points, p0, p1, p2, p3, c.max_points);
        // Takes off the start point that the test itself put in the list, leaving the points the
        // flattener added.
        EXPECT_LE(points.size() - 1, c.at_most);
        EXPECT_GE(points.size() - 1, c.at_least);
        EXPECT_EQ(points.back().x, p3.x);
        EXPECT_EQ(points.back().y, p3.y);
    }
}

TEST(FlattenPath, ManyHugeCurvesKeepToThePathBudget) {
    std::vector<core::PathSegment> segments{move(0, 0)};
    // Each curve starts where the one before ended, at x = i, and ends at x = i + 1. The control
    // points at ±1e300 make every one of them ask for far more points than a path may have.
    const std::size_t curves = 600;
    for (std::size_t i = 0; i < curves; ++i)
        segments.push_back(curve(1e300, 1e300, -1e300, 1e300, double(i + 1), 0));
    const auto subpaths = flatten_path(segments, core::Transform{}, fixtures::unit_geometry(100));
    ASSERT_EQ(subpaths.size(), 1u);
    const DevicePolygon& points = subpaths[0].points;
    // The allowance of one point per curve on top of the budget is needed because a curve still
    // adds its end point when nothing is left to spend.
    EXPECT_LE(points.size(), limits::max_path_points + curves);
    // Once the budget is spent each curve is a line to its end point.
    EXPECT_EQ(points.back().x, double(curves));
    // The last point but one is the end of curve 599, so the 600th curve added exactly one point.
    EXPECT_EQ(points[points.size() - 2].x, double(curves - 1));
}

// Paths given in pixels (y from the top) on a canvas at scale 1.
struct Scene {
    Canvas canvas;
    // Lives as long as the scene, so successive draws spend from the same amount. A test may
    // replace it before drawing to set its own limit.
    PaintBudget budget;
    Scene(std::uint32_t width, std::uint32_t height)
        : canvas(width, height), budget(page_paint_budget(width, height)) {}

    // Takes the path by value because the flip is written into its matrix. A test can therefore
    // draw the same path in two scenes without flipping it twice.
    void draw(core::PaintPath path) {
        // Page y = canvas height − pixel y, through the matrix's last entry.
        const core::Transform flip{1, 0, 0, -1, 0, double(canvas.height)};
        // The path's own matrix has to act first and the flip second, so that a test's matrix
        // works in pixel coordinates. On a canvas 10 high, pixel y = 2 becomes page y = 8, and the
        // page geometry turns that back into row position 10 − 8 = 2.
        path.ctm = core::multiply(path.ctm, flip);
        PageBuffer page = canvas.buffer();
        draw_paint_path(page, path, fixtures::unit_geometry(canvas.height), budget);
    }
};

// Builds a path with a stroke and no fill set; tests then adjust dashes, alpha or matrix on the
// result. The miter limit of 10 is well above the √2 that a right-angled corner needs, so such
// corners keep their points.
core::PaintPath stroked(std::vector<core::PathSegment> segments, float line_width,
                        core::LineCap cap = core::LineCap::Butt, core::LineJoin join = core::LineJoin::Miter) {
    core::PaintPath path;
    path.segments = std::move(segments);
    core::StrokeStyle style;
    style.line_width = line_width;
    style.line_cap = cap;
    style.line_join = join;
    style.miter_limit = 10;
    path.stroke = style;
    return path;
}

// Sets the rule and the colour together, since a fill is painted only when both are present.
core::PaintPath filled(std::vector<core::PathSegment> segments, core::Color color = black,
                       core::FillRule rule = core::FillRule::NonZeroWinding) {
    core::PaintPath path;
    path.segments = std::move(segments);
    path.fill = rule;
    path.fill_color = color;
    return path;
}

// Runs from the top left corner along the top, down the right side and back along the bottom; the
// left side comes from the close. The dash tests depend on this start and direction.
std::vector<core::PathSegment> box(double x0, double y0, double x1, double y1) {
    return {move(x0, y0), line(x1, y0), line(x1, y1), line(x0, y1), close()};
}

TEST(DrawPaintPath, FillNeedsBothRuleAndColour) {
    struct Case {
        const char* name;
        bool rule;
        bool colour;
        bool drawn;
    };
    // Each case starts from a complete fill and takes away one part, so a missing colour and a
    // missing rule are tested apart.
    const Case cases[] = {
        {"rule and colour", true, true, true},
        {"no colour", true, false, false},
        {"no rule", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPath path = filled(box(1, 1, 4, 4));
        if (!c.rule)
            path.fill.reset();
        if (!c.colour)
            path.fill_color.reset();
        Scene scene(6, 6);
        scene.draw(path);
        EXPECT_EQ(scene.canvas.at(2, 2), c.drawn ? black : white);
    }
}

TEST(DrawPaintPath, StrokeIsDrawnOverTheFill) {
    core::PaintPath path = filled(box(2, 2, 8, 8), red);
    path.fill_alpha = 255;
    // Borrows just the stroke settings; the empty path they come with is thrown away. At width 2
    // the outline of the box from 2 to 8 covers 1 to 3 and 7 to 9 on both axes.
    path.stroke = stroked({}, 2).stroke;
    Scene scene(10, 10);
    scene.draw(path);
    EXPECT_EQ(scene.canvas.picture(),
              "..........\n"
              ".########.\n"
              ".########.\n"
              ".##....##.\n"
              ".##....##.\n"
              ".##....##.\n"
              ".##....##.\n"
              ".########.\n"
              ".########.\n"
              "..........\n");
    // The picture shows the red inside as dots, just like bare page, so the fill needs this check
    // of its own.
    EXPECT_EQ(scene.canvas.at(4, 4), red);
}

TEST(DrawPaintPath, ThinAndBrokenWidthsDrawOnePixelHairlines) {
    // The reference: a line one device pixel wide through row 2.
    Scene reference(12, 5);
    // A width of 1 centred on y = 2.5 covers row 2 exactly, and the butt ends at 1 and 11 fill
    // pixels 1 to 10 with no partial cover.
    reference.draw(stroked({move(1, 2.5), line(11, 2.5)}, 1));
    ASSERT_EQ(reference.canvas.picture(),
              "............\n"
              "............\n"
              ".##########.\n"
              "............\n"
              "............\n");
    struct Case {
        const char* name;
        float line_width;
        // The values 0 and 3 also pick a special set-up below. Zero stands for a matrix that keeps
        // x and sends every y to 2.5, so its determinant is 0 while the line still has length.
        double matrix_scale;
    };
    const Case cases[] = {
        {"width 0", 0, 1},
        {"0.3 device pixels", 0.1f, 3},
        {"negative width", -4, 1},
        {"not-a-number width", std::numeric_limits<float>::quiet_NaN(), 1},
        {"infinitely thin: zero matrix determinant", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPath path = stroked({move(1, 2.5), line(11, 2.5)}, c.line_width);
        // Scaled about the line's row so that it stays where it is.
        if (c.matrix_scale == 0)
            path.ctm = core::Transform{1, 0, 0, 0, 0, 2.5};
        else
            path.ctm = core::Transform{c.matrix_scale, 0, 0, c.matrix_scale, 0, 0};
        // Dividing by 3 cancels the matrix, so the line lands on the same pixels as the reference
        // while its width becomes 0.1 × 3 = 0.3 pixels.
        if (c.matrix_scale == 3)
            path.segments = {move(1.0 / 3, 2.5 / 3), line(11.0 / 3, 2.5 / 3)};
        Scene scene(12, 5);
        scene.draw(path);
        // Compares the raw pixels and not the pictures, so a slight difference in shade fails too.
        EXPECT_EQ(scene.canvas.pixels, reference.canvas.pixels);
    }
}

TEST(DrawPaintPath, DashPatternsAlongALine) {
    // One unit is one pixel here, so each character of the row is one unit of the pattern. With 4
    // on and 2 off the period is 6: phase 5 starts in the last unit of the gap, and phase −1 is −1
    // + 6 = 5. The tiny pattern would need 14 / 1e-6 steps, which is why it is drawn solid.
    struct Case {
        const char* name;
        std::vector<float> pattern;
        float phase;
        const char* row;
    };
    const Case cases[] = {
        {"no pattern: solid", {}, 0, "##############"},
        {"only zeros: solid", {0, 0}, 0, "##############"},
        {"only negative entries: solid", {-1, -2}, 0, "##############"},
        {"4 on, 2 off", {4, 2}, 0, "####..####..##"},
        {"phase 5: a 1-unit gap, then a 4-unit dash", {4, 2}, 5, ".####..####..#"},
        {"phase −1 is phase 5", {4, 2}, -1, ".####..####..#"},
        {"positive entry, negative total: nothing", {3, -5}, 0, ".............."},
        {"14,000,000 steps: solid", {1e-6f, 1e-6f}, 0, "##############"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPath path = stroked({move(0, 1.5), line(14, 1.5)}, 1);
        path.stroke->dash_pattern = c.pattern;
        path.stroke->dash_phase = c.phase;
        Scene scene(14, 3);
        scene.draw(path);
        EXPECT_EQ(scene.canvas.picture(), std::string("..............\n") + c.row + "\n..............\n");
    }
}

TEST(DrawPaintPath, DashesOfNoLengthDrawTheirCaps) {
    struct Case {
        const char* name;
        core::LineCap cap;
        std::string picture;
    };
    // Dashes [0, 5] along y = 2.5, three pixels wide: dots of radius 1.5
    // round x = 1.5, 6.5 and 11.5 (their corner pixels about half covered,
    // their side pixels 97%).
    const Case cases[] = {
        {"round caps: dots", core::LineCap::Round,
         "...............\n"
         "+#+..+#+..+#+..\n"
         "+#+..+#+..+#+..\n"
         "+#+..+#+..+#+..\n"
         "...............\n"},
        {"projecting caps: squares", core::LineCap::ProjectingSquare,
         "...............\n"
         "###..###..###..\n"
         "###..###..###..\n"
         "###..###..###..\n"
         "...............\n"},
        {"butt caps: nothing", core::LineCap::Butt,
         "...............\n"
         "...............\n"
         "...............\n"
         "...............\n"
         "...............\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPath path = stroked({move(1.5, 2.5), line(14, 2.5)}, 3, c.cap);
        // The dashes start 0, 5 and 10 units along the line, at x = 1.5, 6.5 and 11.5. The next
        // would be at 16.5, past the end at 14, so there are three marks.
        path.stroke->dash_pattern = {0, 5};
        Scene scene(15, 5);
        scene.draw(path);
        EXPECT_EQ(scene.canvas.picture(), c.picture);
    }
}

TEST(DrawPaintPath, DashesScaleWithTheMatrixAndRunOnAcrossSubpaths) {
    // Two subpaths 1.5 units long under a matrix doubling lengths: the
    // pattern [2, 2] (4 pixels each) covers the first whole and the first
    // pixel of the second, then its gap.
    core::PaintPath path = stroked({move(0, 0.75), line(1.5, 0.75), move(2.5, 0.75), line(4, 0.75)}, 0.5);
    // The matrix also doubles the width, from 0.5 to one pixel, and moves y = 0.75 to 1.5, so the
    // line fills row 1 exactly. The subpaths cover pixels 0 to 2 and 5 to 7.
    path.ctm = core::Transform{2, 0, 0, 2, 0, 0};
    path.stroke->dash_pattern = {2, 2};
    Scene scene(8, 3);
    scene.draw(path);
    EXPECT_EQ(scene.canvas.picture(),
              "........\n"
              "###..#..\n"
              "........\n");
}

TEST(DrawPaintPath, ZeroDeterminantStrokesSolidHairlines) {
    // Every dash entry scales to 0, so the pattern strokes solid.
    core::PaintPath path = stroked({move(1, 7), line(11, 3)}, 4);
    // Flattens the sloping line onto y = 2.5 and keeps its x from 1 to 11, which gives a hairline
    // along row 2.
    path.ctm = core::Transform{1, 0, 0, 0, 0, 2.5};
    path.stroke->dash_pattern = {1, 1};
    Scene dashed(12, 5);
    dashed.draw(path);
    path.stroke->dash_pattern.clear();
    Scene solid(12, 5);
    solid.draw(path);
    EXPECT_EQ(dashed.canvas.picture(), solid.canvas.picture());
    // Fixes the actual result, since two blank canvases would also pass the comparison above.
    // Pixels 1 to 10 are black and the two outside the line stay white.
    EXPECT_EQ(dashed.canvas.red_row(2), (std::vector<int>{255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(DrawPaintPath, OverlapsOfOneStrokeAreBlendedOnce) {
    struct Case {
        const char* name;
        std::vector<core::PathSegment> segments;
        std::vector<float> pattern;
    };
    // In the second case the negative gap moves the pattern back 2 after each dash of 4, so the
    // dashes cover x = 1 to 5, 3 to 7, 5 to 9 and so on. Pixel 5 then lies in two of them, while
    // pixel 2 lies in one.
    const Case cases[] = {
        {"a line crossing itself", {move(1, 5.5), line(9, 5.5), line(9, 1), line(5.5, 1), line(5.5, 9)}, {}},
        {"dashes stepping back over each other", {move(1, 5.5), line(9, 5.5)}, {4, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPath path = stroked(c.segments, 1);
        // One blend of black at 128 over white leaves 255 − 128 = 127. A second blend on the same
        // pixel would bring it down to about 63, so overlaps that were painted twice would show.
        path.stroke->alpha = 128;
        path.stroke->dash_pattern = c.pattern;
        Scene scene(10, 10);
        scene.draw(path);
        // Every fully covered pixel, crossings included, is blended once.
        EXPECT_EQ(scene.canvas.at(5, 5), (core::Color{127, 127, 127}));
        EXPECT_EQ(scene.canvas.at(2, 5), (core::Color{127, 127, 127}));
        EXPECT_EQ(scene.canvas.at(7, 5), (core::Color{127, 127, 127}));
    }
}

TEST(DrawPaintPath, JoinsAndCapsPictures) {
    struct Case {
        const char* name;
        core::LineCap cap;
        core::LineJoin join;
        std::string picture;
    };
    const Case cases[] = {
        {"miter join, butt caps", core::LineCap::Butt, core::LineJoin::Miter,
         "..............\n"
         "..............\n"
         "..............\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..#########...\n"
         "..#########...\n"
         "..#########...\n"
         "..#########...\n"
         "..............\n"
         "..............\n"},
        {"round join, round caps", core::LineCap::Round, core::LineJoin::Round,
         "..............\n"
         "..-++-........\n"
         "..+##+........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..#########+-.\n"
         "..##########+.\n"
         "..+#########+.\n"
         "..-+#######+-.\n"
         "..............\n"
         "..............\n"},
        {"bevel join, projecting caps", core::LineCap::ProjectingSquare, core::LineJoin::Bevel,
         "..............\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..####........\n"
         "..###########.\n"
         "..###########.\n"
         "..+##########.\n"
         "...+#########.\n"
         "..............\n"
         "..............\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line four pixels wide coming down, turning right at (4, 10).
        Scene scene(14, 14);
        // The arms cover x = 2 to 6 and y = 8 to 12. Round and projecting caps reach half the
        // width, 2 pixels, past the ends at y = 3 and x = 11, up to row 1 and column 12. The bevel
        // cuts from (2, 10) to (4, 12), halving two pixels and leaving the corner one empty.
        scene.draw(stroked({move(4, 3), line(4, 10), line(11, 10)}, 4, c.cap, c.join));
        EXPECT_EQ(scene.canvas.picture(), c.picture);
    }
}

TEST(DrawPaintPath, ClosedRectangleIsDashedRoundItsClosingSide) {
    // Half-pixel coordinates centre the one-pixel stroke on whole rows and columns. Dash ends then
    // fall in the middle of a pixel: the first dash runs from x = 2.5 to 6.5, which half covers
    // pixels 2 and 6 and fills 3 to 5.
    core::PaintPath path = stroked(box(2.5, 2.5, 12.5, 7.5), 1);
    path.stroke->dash_pattern = {4, 4};
    Scene scene(15, 10);
    scene.draw(path);
    // 30 pixels round from (2.5, 2.5): dashes at 0–4 and 8–12 along the
    // top (the second turning the corner), 16–20 along the bottom and
    // 24–28 turning up the closing side; mitred corners fill their pixel.
    EXPECT_EQ(scene.canvas.picture(),
              "...............\n"
              "...............\n"
              "..+###+...+##..\n"
              "............#..\n"
              "..+.........+..\n"
              "..#............\n"
              "..#............\n"
              "..#+...+###+...\n"
              "...............\n"
              "...............\n");
}

TEST(DrawPaintPath, HostilePathsFinishQuickly) {
    struct Case {
        const char* name;
        core::PaintPath path;
        std::string picture;
    };
    const auto with_matrix = [](core::PaintPath path, core::Transform ctm) {
        path.ctm = ctm;
        return path;
    };
    // Needs a path that already has a stroke, as those from the stroke helper do.
    const auto dashed = [](core::PaintPath path, std::vector<float> pattern) {
        path.stroke->dash_pattern = std::move(pattern);
        return path;
    };
    std::string full;
    std::string blank;
    std::string middle_row;
    // The strings must match the 8 by 8 scene used below. Row 4 is the one filled by a one-pixel
    // line at y = 4.5.
    for (int y = 0; y < 8; ++y) {
        full += "########\n";
        blank += "........\n";
        middle_row += y == 4 ? "########\n" : "........\n";
    }
    // The huge shapes are expected to keep their effect on the page: a triangle held at 1e9 still
    // surrounds it, and the far curve bulges to the left, away from it. A not-a-number matrix puts
    // the fill's points all at (0, 0), which leaves no area to paint.
    const Case cases[] = {
        {"a fill with corners near 1e300", filled({move(-1e300, -1e300), line(1e300, -1e300), line(0, 1e300)}), full},
        {"a fill under a not-a-number matrix", with_matrix(filled(box(1, 1, 6, 6)), {nan, 0, 0, nan, 0, 0}), blank},
        {"a stroke under a not-a-number matrix",
         with_matrix(stroked(box(1, 1, 6, 6), 2), {1, nan, nan, 1, nan, nan}), blank},
        {"a stroke under an infinite matrix", with_matrix(stroked(box(1, 1, 6, 6), 2), {inf, 0, 0, inf, 0, 0}),
         blank},
        {"a line from −1e300 to 1e300", stroked({move(-1e300, 4.5), line(1e300, 4.5)}, 1), middle_row},
        {"a 1e300 line with a dash that would take 1e9 steps",
         dashed(stroked({move(-1e300, 4.5), line(1e300, 4.5)}, 1), {1, 1}), middle_row},
        {"a line of width 1e30 with projecting caps",
         stroked({move(3, 4), line(4, 4)}, 1e30f, core::LineCap::ProjectingSquare), full},
        {"a line of width 1e30 with round joins and caps",
         stroked({move(3, 4), line(4, 4), line(4, 5)}, 1e30f, core::LineCap::Round, core::LineJoin::Round), full},
        {"a curve bulging out to 1e300 beside the page",
         filled({move(-2, 10), curve(-1e300, 5, -1e300, 5, -2, -2), line(10, -2), line(10, 10), close()}), full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(8, 8);
        scene.draw(c.path);
        EXPECT_EQ(scene.canvas.picture(), c.picture);
    }
}

TEST(DrawPaintPath, StrokesBeyondTheOutlineBudgetAreLeftOut) {
    // A zig-zag of 70,000 points with round joins 20 pixels wide, 66
    // outline points a vertex: more than 4,000,000 in all, so it is left
    // out whole.
    std::vector<core::PathSegment> segments{move(0, 0)};
    // With the opening move this makes 70,000 points, and 70,000 × 66 = 4,620,000 outline points.
    // The corners repeat as (8, 0), (0, 8), (8, 8), (0, 0), so no two neighbours coincide and each
    // vertex needs a real join.
    for (int i = 1; i < 70'000; ++i)
        segments.push_back(line(i % 2 ? 8 : 0, i % 4 < 2 ? 0 : 8));
    Scene scene(8, 8);
    scene.draw(stroked(segments, 20, core::LineCap::Round, core::LineJoin::Round));
    // Even one of these segments, 20 pixels wide, would mark the page, so an all-white canvas
    // shows that no part of the stroke was drawn.
    EXPECT_TRUE(scene.canvas.all_white());
}

TEST(DrawPaintPath, PaintsPastThePageBudgetAreLeftOutAndCounted) {
    // The 10 × 10 fill costs 1,049 units (121 pixels of its box, 82
    // crossings, 5 points and one piece), the stroke of the small box after
    // it 888 (144 pixels it can reach, 18 crossings on each side, 5 points,
    // one piece).
    struct Case {
        const char* name;
        std::uint64_t budget;
        bool big_drawn;
        bool small_drawn;
        std::uint64_t left_out;
    };
    // The limits sit right at the costs: 1,937 is 1,049 + 888, and 1,048 and 887 are each one
    // short of a path's cost. In the second case the refused fill must spend nothing, or the
    // stroke's 888 would no longer fit.
    const Case cases[] = {
        {"both fit", 1'937, true, true, 0},
        {"the big fill does not fit, the small stroke after it does", 1'048, false, true, 1},
        {"nothing fits", 887, false, false, 2},
        {"a spent budget outlines no stroke", 0, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(12, 12);
        // Replaces the budget worked out from the canvas size, with the count of left-out paths
        // starting at 0.
        scene.budget = {c.budget, 0};
        scene.draw(filled(box(1, 1, 11, 11), red));
        scene.draw(stroked(box(2, 2, 4, 4), 1));
        EXPECT_EQ(scene.canvas.at(8, 8), c.big_drawn ? red : white);
        // The stroke covers from 1.5 to 2.5 along each side, so about three quarters of this
        // pixel. Its colour is then a mixture, neither black nor the background, which is why the
        // test asks for a difference and not for a fixed colour.
        EXPECT_NE(scene.canvas.at(2, 2), c.small_drawn ? (c.big_drawn ? red : white) : black);
        EXPECT_EQ(scene.budget.left_out, c.left_out);
    }
}

}  // namespace path_paint_test
}  // namespace zarn::render

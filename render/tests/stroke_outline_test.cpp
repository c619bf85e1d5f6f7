/*
 * Checks the outline that turns a polyline into a fillable polygon: caps at open ends, joins at
 * corners, and the handling of closed, degenerate and oversized lines. An outline holds both sides
 * of the line in one polygon, called plus and minus here, which lie one half width along and
 * against each segment's normal. Some tests fill the outline and compare pixels, while others
 * count or locate its points, which shows details too small for a picture.
 */
#include "render/src/stroke_outline.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarn::render {
namespace stroke_outline_test {

using fixtures::black;
using fixtures::Canvas;

// The defaults are a miter join with a limit of 10, so tests about caps need to name only the cap.
core::StrokeStyle style(core::LineCap cap, core::LineJoin join = core::LineJoin::Miter, float miter_limit = 10) {
    core::StrokeStyle s;
    s.line_cap = cap;
    s.line_join = join;
    s.miter_limit = miter_limit;
    return s;
}

// The outline filled by the nonzero rule, as the path painter fills it.
std::string outline_picture(std::uint32_t width, std::uint32_t height, const DevicePolygon& outline) {
    Canvas canvas(width, height);
    PageBuffer page = canvas.buffer();
    const std::vector<DevicePolygon> polygons{outline};
    fill_path_scanlines(page, polygons, core::FillRule::NonZeroWinding, black, 255);
    return canvas.picture();
}

double distance(PixelPoint a, PixelPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Outline points come from floating-point arithmetic, so a match within 1e-9 counts as the same
// point.
bool contains_near(const DevicePolygon& points, PixelPoint p) {
    return std::any_of(points.begin(), points.end(), [&](PixelPoint q) { return distance(p, q) < 1e-9; });
}

// With a half width of 1 the stroke covers y 4 to 6, so rows 4 and 5 are filled. Butt ends fill
// columns 3 to 8 and square ends 2 to 9. Round ends reach as far as square ones, but the arc
// covers only part of the outer pixels, drawn as +.
TEST(StrokePolyline, CapsEndAnOpenLine) {
    struct Case {
        const char* name;
        core::LineCap cap;
        std::string picture;
    };
    // A line from (3, 5) to (9, 5), half width 1.
    const Case cases[] = {
        {"butt: flush with the end points", core::LineCap::Butt,
         "............\n"
         "............\n"
         "............\n"
         "............\n"
         "...######...\n"
         "...######...\n"
         "............\n"
         "............\n"},
        {"projecting square: one half width beyond both ends", core::LineCap::ProjectingSquare,
         "............\n"
         "............\n"
         "............\n"
         "............\n"
         "..########..\n"
         "..########..\n"
         "............\n"
         "............\n"},
        {"round: half discs beyond both ends", core::LineCap::Round,
         "............\n"
         "............\n"
         "............\n"
         "............\n"
         "..+######+..\n"
         "..+######+..\n"
         "............\n"
         "............\n"},
    };
    const PixelPoint line[] = {{3, 5}, {9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline_picture(12, 8, stroke_polyline(line, false, style(c.cap), 1.0)), c.picture);
    }
}

// Turns the line in steps of 45 degrees, so a cap whose arc runs through the line instead of
// around its end shows up in at least one direction.
TEST(StrokePolyline, RoundCapsBulgeAwayFromTheLineInEveryDirection) {
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const double angle = k * std::numbers::pi / 4;
        // The unit direction of the line, used below to measure how far a point lies beyond either
        // end.
        const PixelPoint u{std::cos(angle), std::sin(angle)};
        const PixelPoint start{20, 20};
        const PixelPoint end{20 + 10 * u.x, 20 + 10 * u.y};
        const PixelPoint line[] = {start, end};
        // Half width 0.5: ceil(π × 0.5 × 4) = 7 steps, 6 points inside each
        // half circle. The sides hold 4 points; the end cap repeats its two
        // corners around its arc and once more on the minus side.
        const DevicePolygon outline = stroke_polyline(line, false, style(core::LineCap::Round), 0.5);
        EXPECT_EQ(outline.size(), 4u + (3u + 6u) + 6u);
        double past_end = -1;
        double before_start = -1;
        for (PixelPoint p : outline) {
            // Projects the point onto the line's direction: positive values lie beyond the end.
            // The next line does the same for the start, with the sign turned.
            past_end = std::max(past_end, (p.x - end.x) * u.x + (p.y - end.y) * u.y);
            before_start = std::max(before_start, -((p.x - start.x) * u.x + (p.y - start.y) * u.y));
            // The side points are exactly one half width from an end and so are the arc points, so
            // nothing may lie farther out than that.
            EXPECT_LE(std::min(distance(p, start), distance(p, end)), 0.5 + 1e-9);
        }
        // Seven steps is an odd number, so the arc's middle falls between two points. The farthest
        // point reaches 0.5 × cos(π/14) ≈ 0.487, hence the wide tolerance.
        EXPECT_NEAR(past_end, 0.5, 0.02);
        EXPECT_NEAR(before_start, 0.5, 0.02);
    }
}

TEST(StrokePolyline, MiterLimitDecidesBetweenTipAndBevel) {
    // A right-angle turn at (8, 2); its outside corner is the pixel (8, 1).
    const PixelPoint turn[] = {{2, 2}, {8, 2}, {8, 8}};
    // One half width to the right of the vertex and one up, where the outer edges of the two
    // segments meet.
    const PixelPoint tip{9, 1};
    struct Case {
        const char* name;
        core::LineJoin join;
        float miter_limit;
        bool has_tip;
        int corner_red;
    };
    // A full miter covers pixel (8, 1) and leaves it black, red 0. A bevel runs from (8, 1) to (9,
    // 2), cutting the pixel along its diagonal, so half the white remains: 127.
    const Case cases[] = {
        // The tip lies √2 half widths from the vertex.
        {"miter within the limit", core::LineJoin::Miter, 10, true, 0},
        {"miter limit just above √2", core::LineJoin::Miter, 1.415f, true, 0},
        {"miter limit below √2: bevelled", core::LineJoin::Miter, 1.4f, false, 127},
        {"bevel", core::LineJoin::Bevel, 10, false, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DevicePolygon outline =
            stroke_polyline(turn, false, style(core::LineCap::Butt, c.join, c.miter_limit), 1.0);
        EXPECT_EQ(contains_near(outline, tip), c.has_tip);
        Canvas canvas(12, 12);
        PageBuffer page = canvas.buffer();
        const std::vector<DevicePolygon> polygons{outline};
        fill_path_scanlines(page, polygons, core::FillRule::NonZeroWinding, black, 255);
        EXPECT_EQ(canvas.at(8, 1).r, c.corner_red);
    }
}

TEST(StrokeJoin, RoundJoinStepsGrowWithTheArcUpTo64) {
    struct Case {
        const char* name;
        double half_width;
        std::size_t interior_points;
    };
    // The number of steps grows with the arc's length and is then held between 2 and 64. A half
    // width of 0.1 gives ceil(0.63) = 1, raised to 2, and 100 gives 629, lowered to 64. An arc of
    // n steps has n − 1 points between its ends.
    const Case cases[] = {
        // ceil(π/2 × 2 × 4) = 13 steps.
        {"quarter turn, half width 2", 2, 12},
        {"quarter turn, half width 0.1: at least 2 steps", 0.1, 1},
        {"quarter turn, half width 100: at most 64 steps", 100, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePolygon plus;
        DevicePolygon minus;
        const PixelPoint p{50, 50};
        // From running +x (normal (0, 1)) to running +y (normal (−1, 0)): a
        // turn whose outside is the minus side.
        stroke_join(plus, minus, core::LineJoin::Round, p, {0, 1}, {-1, 0}, c.half_width, 10);
        // The inner side gets just the incoming and outgoing offsets, (50, 50 + h) and (50 − h,
        // 50) for half width h. The arc goes on the other side only.
        ASSERT_EQ(plus.size(), 2u);
        // The 2 are the arc's own ends, the offsets of the incoming and outgoing segments.
        ASSERT_EQ(minus.size(), c.interior_points + 2);
        EXPECT_TRUE(contains_near(plus, {50, 50 + c.half_width}));
        EXPECT_TRUE(contains_near(plus, {50 - c.half_width, 50}));
        // The arc runs the short way round the outside corner, (+x, −y) from p.
        for (PixelPoint q : minus) {
            // Each point must lie on the circle and in the quarter right of and above p. An arc
            // going the long way round would leave that quarter.
            EXPECT_NEAR(distance(q, p), c.half_width, 1e-9);
            EXPECT_GE(q.x, 50 - 1e-9);
            EXPECT_LE(q.y, 50 + 1e-9);
        }
    }
}

// When the normals are parallel neither side is the outside of a turn, so the join style makes no
// difference and no tip or arc is added.
TEST(StrokeJoin, StraightOrReversedLinesGetOnlyTheOutgoingOffsets) {
    struct Case {
        const char* name;
        PixelPoint n_out;
    };
    const Case cases[] = {{"straight on", {0, 1}}, {"full reversal", {0, -1}}};
    for (const core::LineJoin join : {core::LineJoin::Miter, core::LineJoin::Round, core::LineJoin::Bevel}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            DevicePolygon plus;
            DevicePolygon minus;
            stroke_join(plus, minus, join, {5, 5}, {0, 1}, c.n_out, 2, 10);
            EXPECT_EQ(plus.size(), 1u);
            EXPECT_EQ(minus.size(), 1u);
            // For the straight line plus gets (5, 7) and minus (5, 3). After the reversal the two
            // trade places, because the outgoing normal points the other way.
            EXPECT_TRUE(contains_near(plus, {5, 5 + 2 * c.n_out.y}));
            EXPECT_TRUE(contains_near(minus, {5, 5 - 2 * c.n_out.y}));
        }
    }
}

TEST(StrokePolyline, ClosedSquareIsMitredAtItsStartAndHasNoCaps) {
    // The start point is repeated at the end, as the closed flag alone does not supply the last
    // side here.
    const PixelPoint square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
    // Square caps are asked for on purpose: on a closed line they must leave no trace.
    const DevicePolygon outline = stroke_polyline(square, true, style(core::LineCap::ProjectingSquare), 1.0);
    // The first corner, (1, 1), belongs to the point where the line starts and ends, so it appears
    // only if that point is joined like the others.
    for (PixelPoint corner : {PixelPoint{1, 1}, PixelPoint{9, 1}, PixelPoint{9, 9}, PixelPoint{1, 9}}) {
        SCOPED_TRACE(corner.x * 100 + corner.y);
        EXPECT_TRUE(contains_near(outline, corner));
    }
    // The stroke covers 1 to 3 and 7 to 9 in each direction. The middle stays empty under the
    // nonzero rule because the outer and inner sides run in opposite directions and their windings
    // cancel.
    EXPECT_EQ(outline_picture(10, 10, outline),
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
}

TEST(StrokePolyline, DegenerateSegmentsAreSkipped) {
    struct Case {
        const char* name;
        std::vector<PixelPoint> points;
        bool closed;
        std::size_t size;
    };
    // A segment of zero length has no direction and so no normal, which is why it adds neither
    // side points nor a join. If no segment has a length, the outline is empty.
    const Case cases[] = {
        {"all points on one spot", {{4, 4}, {4, 4}, {4, 4}}, false, 0},
        {"all points on one spot, closed", {{4, 4}, {4, 4}}, true, 0},
        {"one point", {{4, 4}}, false, 0},
        // The caps need the first and last segments' directions: with both
        // degenerate only the sides remain, two points each.
        {"degenerate first and last segments: no caps", {{2, 4}, {2, 4}, {8, 4}, {8, 4}}, false, 4},
        {"degenerate middle segment: no join", {{2, 4}, {5, 4}, {5, 4}, {5, 8}}, false, 8 + (3 + 6) + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The half width of 0.5 gives round caps of 7 steps again. The row with a degenerate
        // middle segment therefore has 4 side points for each of its two real segments, 3 + 6 for
        // the end cap and 6 for the start cap, 23 in all.
        const DevicePolygon outline = stroke_polyline(c.points, c.closed, style(core::LineCap::Round), 0.5);
        EXPECT_EQ(outline.size(), c.size);
    }
}

TEST(StrokePolyline, GivesUpPastItsPointLimit) {
    // A butt-capped line: four side points and the end cap's two.
    const PixelPoint line[] = {{2, 5}, {8, 5}};
    // The limit is inclusive: an outline of exactly 6 points passes. One point over gives an empty
    // outline and not a shortened one, so a caller never fills half a stroke.
    EXPECT_EQ(stroke_polyline(line, false, style(core::LineCap::Butt), 1.0, 6).size(), 6u);
    EXPECT_TRUE(stroke_polyline(line, false, style(core::LineCap::Butt), 1.0, 5).empty());
    // Square caps add three points at the end and two at the start.
    EXPECT_TRUE(stroke_polyline(line, false, style(core::LineCap::ProjectingSquare), 1.0, 9).empty());
    // The row above stops one short of the 10 points this outline needs, which fixes the limit
    // from both sides for square caps too.
    EXPECT_EQ(stroke_polyline(line, false, style(core::LineCap::ProjectingSquare), 1.0, 10).size(), 10u);
}

}  // namespace stroke_outline_test
}  // namespace zarn::render

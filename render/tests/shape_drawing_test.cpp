/*
 * Checks how draw_positioned_shape turns rectangles, lines and polygons into pixels, and which
 * bounds shape_pixel_bounds reports. A drawing test builds a shape with rect, line or
 * square_polygon, adjusts its flags, colour, width or alpha, and passes it to Scene::draw, which
 * paints into the scene's canvas; the test then reads pixels back from that canvas. Coordinates
 * thought of as rows from the top go through Scene::page_y first, because shapes hold page y,
 * which runs upwards. Slanted lines are also compared with reference_line, which writes straight
 * into a second canvas. Expected values are exact bytes, so even a change in how blending rounds
 * makes tests fail.
 */
#include "render/src/shape_drawing.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zarn::render {
namespace shape_drawing_test {

using fixtures::black;
using fixtures::Canvas;
using fixtures::white;

// Shapes are given in pixels: x as is, y from the top; the page is the
// canvas at scale 1, so page y = canvas height − pixel y.
struct Scene {
    Canvas canvas;
    Scene(std::uint32_t width, std::uint32_t height) : canvas(width, height) {}

    double page_y(double pixel_y) const { return double(canvas.height) - pixel_y; }

    void draw(const core::PositionedShape& shape) {
        PageBuffer page = canvas.buffer();
        draw_positioned_shape(page, shape, fixtures::unit_geometry(canvas.height));
    }
};

// (x, y) is the lower left corner on the page, so on the canvas the rectangle extends upwards from
// y. Neither filled nor stroked is set here; each test sets what it needs.
core::PositionedShape rect(double x, double y, double width, double height) {
    core::PositionedShape shape;
    shape.kind.value = core::RectShape{x, y, width, height};
    return shape;
}

core::PositionedShape line(double x1, double y1, double x2, double y2, double line_width) {
    core::PositionedShape shape;
    shape.kind.value = core::LineShape{x1, y1, x2, y2};
    shape.stroked = true;
    shape.line_width = line_width;
    return shape;
}

// The cases pin both limits. An area of 6000 is left out while exactly 5000 is drawn, and a colour
// counts as dark only while all its components are below 30. A missing fill colour counts as
// black, both for this rule and for the paint.
TEST(DrawPositionedShape, LeavesOutLargeDarkFilledRectangles) {
    struct Case {
        const char* name;
        double width;
        double height;
        bool stroked;
        std::optional<core::Color> fill;
        bool drawn;
    };
    const Case cases[] = {
        {"black, 6000 square points", 100, 60, false, black, false},
        {"dark grey 29", 100, 60, false, core::Color{29, 29, 29}, false},
        {"one component at 30", 100, 60, false, core::Color{30, 0, 0}, true},
        {"black, exactly 5000", 50, 100, false, black, true},
        {"no fill colour, large", 100, 60, false, std::nullopt, false},
        {"no fill colour, small", 10, 10, false, std::nullopt, true},
        {"stroked too: not even the stroke", 100, 60, true, black, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(200, 200);
        core::PositionedShape shape = rect(0, 0, c.width, c.height);
        shape.filled = true;
        shape.stroked = c.stroked;
        shape.fill_color = c.fill;
        scene.draw(shape);
        EXPECT_EQ(!scene.canvas.all_white(), c.drawn);
        if (c.drawn) {
            // The rectangle sits on the page's bottom edge, so even the smallest drawn one, 10
            // high, covers rows 190 to 199 and contains this pixel.
            EXPECT_EQ(scene.canvas.at(5, 195), c.fill.value_or(black));
        }
    }
}

// The fill colour is black and the area 6000, but filled is not set: the rule for large dark
// rectangles looks at the fill flag, not at the colour alone.
TEST(DrawPositionedShape, AnUnfilledLargeBlackRectangleIsStillStroked) {
    Scene scene(200, 200);
    core::PositionedShape shape = rect(0, 0, 100, 60);
    shape.stroked = true;
    shape.fill_color = black;
    scene.draw(shape);
    EXPECT_FALSE(scene.canvas.all_white());
}

// A row takes paint in proportion to how much of it is covered. From 2.5 to 7.5, rows 2 and 7 are
// half covered and go from 255 to 127, while rows 3 to 6 turn fully black. A rectangle less than a
// pixel tall is the exception: it fills one whole row instead of fading.
TEST(DrawPositionedShape, FillsRectangleRowsByTheirCoverage) {
    struct Case {
        const char* name;
        double top;  // pixels
        double height;
        std::uint8_t alpha;
        std::vector<int> column;  // rows 0..9
    };
    const Case cases[] = {
        {"whole rows", 2, 3, 255, {255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"half rows at both ends", 2.5, 5, 255, {255, 255, 127, 0, 0, 0, 0, 127, 255, 255}},
        {"a quarter point tall is one pixel", 5, 0.25, 255, {255, 255, 255, 255, 255, 0, 255, 255, 255, 255}},
        {"fill alpha", 2, 1, 128, {255, 255, 127, 255, 255, 255, 255, 255, 255, 255}},
        {"fill alpha 0", 2, 3, 0, std::vector<int>(10, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(6, 10);
        // The rectangle's y is its lower edge, hence top + height: for top 2 and height 3,
        // page_y(5) is 5, and the page range 5 to 8 is rows 2 to 4.
        core::PositionedShape shape = rect(1, scene.page_y(c.top + c.height), 4, c.height);
        shape.filled = true;
        shape.fill_alpha = c.alpha;
        scene.draw(shape);
        EXPECT_EQ(scene.canvas.red_column(2), c.column);
        // The rectangle starts at x = 1, so column 0 must stay white.
        EXPECT_EQ(scene.canvas.red_column(0), std::vector<int>(10, 255));
    }
}

// Each band is centred on its edge. For the top edge at pixel y 4, width 0.1 is raised to 1 and
// covers 3.5 to 4.5, half of rows 3 and 4, giving 127; width 2 covers 3 to 5, both rows in full,
// giving 0.
TEST(DrawPositionedShape, StrokesRectanglesWithBandsAtLeastAPixelWide) {
    struct Case {
        double line_width;
        std::vector<int> middle_column;  // column 5, rows 0..9: the top and bottom edges
        std::vector<int> middle_row;     // row 6, columns 0..9: the left and right edges
    };
    const Case cases[] = {
        {0.1, {255, 255, 255, 127, 127, 255, 255, 127, 127, 255}, {255, 127, 127, 255, 255, 255, 255, 127, 127, 255}},
        {2, {255, 255, 255, 0, 0, 255, 255, 0, 0, 255}, {255, 0, 0, 255, 255, 255, 255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line_width);
        // Corners at pixels (2, 4) and (8, 8).
        Scene scene(10, 10);
        core::PositionedShape shape = rect(2, 2, 6, 4);
        shape.stroked = true;
        shape.line_width = c.line_width;
        scene.draw(shape);
        EXPECT_EQ(scene.canvas.red_column(5), c.middle_column);
        EXPECT_EQ(scene.canvas.red_row(6), c.middle_row);
    }
}

TEST(DrawPositionedShape, StrokeAlphaChangesNothing) {
    Scene opaque(10, 10);
    Scene transparent(10, 10);
    core::PositionedShape shape = rect(2, 2, 6, 4);
    shape.stroked = true;
    shape.line_width = 1.5;
    opaque.draw(shape);
    shape.stroke_alpha = 0;
    transparent.draw(shape);
    // Without this check, two blank canvases would pass the comparison below.
    EXPECT_FALSE(opaque.canvas.all_white());
    EXPECT_EQ(opaque.canvas.pixels, transparent.canvas.pixels);
}

TEST(DrawPositionedShape, NearlyUprightLinesAreAntiAliasedBands) {
    Scene scene(30, 60);
    scene.draw(line(10, scene.page_y(10), 10.0005, scene.page_y(50), 1));
    EXPECT_EQ(scene.canvas.at(9, 30).r, 127);  // half of the band in each column
    EXPECT_EQ(scene.canvas.at(10, 30).r, 127);
    EXPECT_EQ(scene.canvas.at(11, 30), white);

    Scene horizontal(60, 30);
    horizontal.draw(line(10, horizontal.page_y(10), 50, horizontal.page_y(10.0005), 1));
    EXPECT_EQ(horizontal.canvas.at(30, 9).r, 127);
    EXPECT_EQ(horizontal.canvas.at(30, 10).r, 127);
    EXPECT_EQ(horizontal.canvas.at(30, 11), white);
}

// The line runs 10 across and 4 down, so x is the major axis and the brush is a vertical run of
// pixels. An even width puts its extra pixel below the line: width 4 at row 10 covers rows 9 to
// 12.
TEST(DrawPositionedShape, SlantedLinesStampTheBrushAcrossTheMajorAxis) {
    struct Case {
        double line_width;
        std::vector<int> column_10;  // rows 7..13 at the start point (10, 10)
    };
    const Case cases[] = {
        {1, {255, 255, 255, 0, 255, 255, 255}},
        {2, {255, 255, 255, 0, 0, 255, 255}},
        {3, {255, 255, 0, 0, 0, 255, 255}},
        {4, {255, 255, 0, 0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line_width);
        Scene scene(30, 30);
        scene.draw(line(10, scene.page_y(10), 20, scene.page_y(14), c.line_width));
        const std::vector<int> column = scene.canvas.red_column(10);
        EXPECT_EQ(std::vector<int>(column.begin() + 7, column.begin() + 14), c.column_10);
        EXPECT_EQ(scene.canvas.at(20, 14), black);  // the end point is drawn
    }
}

// The step-by-step integer walk, one point per step.
void reference_line(Canvas& canvas, int x1, int y1, int x2, int y2, int width) {
    // Integer division splits the brush around the centre point: width 3 gives offsets -1 to 1,
    // width 4 gives -1 to 2.
    const int lo = (width - 1) / 2;
    const int hi = width / 2;
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x2 > x1 ? 1 : -1;
    const int sy = y2 > y1 ? 1 : -1;
    const auto set = [&](int x, int y) {
        // Points off the canvas are skipped one by one, so the walk may start, end or run wholly
        // outside it.
        if (x >= 0 && y >= 0 && x < int(canvas.width) && y < int(canvas.height)) {
            std::uint8_t* p = canvas.pixels.data() + (std::size_t(y) * canvas.width + x) * 3;
            p[0] = p[1] = p[2] = 0;
        }
    };
    // The error term decides which axis moves. From (10, 10) to (20, 14) it starts at 10 - 4 = 6;
    // the first step moves x only, the second moves both and reaches (12, 11).
    int e = dx - dy;
    int x = x1;
    int y = y1;
    for (;;) {
        for (int o = -lo; o <= hi; ++o) {
            // The comparison is strict, so a line at exactly 45 degrees gets the horizontal brush.
            if (dx > dy)
                set(x, y + o);
            else
                set(x + o, y);
        }
        if (x == x2 && y == y2)
            return;
        // Taken once, before either move, so that the change to e in the x step cannot affect the
        // y test; one pass may then step diagonally.
        const int t = 2 * e;
        if (t >= -dy) {
            if (x == x2)
                return;
            e -= dy;
            x += sx;
        }
        if (t <= dx) {
            if (y == y2)
                return;
            e += dx;
            y += sy;
        }
    }
}

// The cases include steep, shallow and diagonal lines, the same line in both directions, and lines
// partly or wholly off the page. The whole canvas is compared, so a single stray or missing pixel
// fails.
TEST(DrawPositionedShape, SlantedLinesFollowTheIntegerWalkOnAndOffThePage) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {10, 10, 20, 14}, {20, 14, 10, 10}, {3, 1, 5, 28},    {5, 28, 3, 1},     {0, 0, 29, 29},
        {29, 0, 0, 29},   {2, 3, 27, 4},    {-50, -7, 45, 33}, {40, 5, -12, 20}, {15, -100, 16, 200},
        {-3, 40, 33, -9}, {1, 2, 4, 9},     {7, 7, 19, 18},   {31, 31, 40, 45},
    };
    for (const Case& c : cases) {
        for (int width : {1, 2, 3, 4}) {
            SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.x1, c.y1, c.x2, c.y2, width}));
            Scene drawn(30, 30);
            drawn.draw(line(c.x1, drawn.page_y(c.y1), c.x2, drawn.page_y(c.y2), width));
            Canvas expected(30, 30);
            reference_line(expected, c.x1, c.y1, c.x2, c.y2, width);
            EXPECT_EQ(drawn.canvas.pixels, expected.pixels);
        }
    }
}

// The line is 4e9 pixels long, far too many to walk one by one, and its length exceeds a signed
// 32-bit integer. It falls from row 5 to row 9, so near its middle, at column 15, it is on row 7.
TEST(DrawPositionedShape, ALineFromFarOffThePageCostsOnlyItsVisiblePart) {
    Scene scene(30, 30);
    scene.draw(line(-2e9, scene.page_y(5), 2e9, scene.page_y(9), 1));
    EXPECT_EQ(scene.canvas.at(15, 7), black);
    EXPECT_EQ(scene.canvas.at(15, 6), white);
}

core::PositionedShape square_polygon(std::vector<core::Subpath> subpaths, core::FillRule rule) {
    core::PositionedShape shape;
    shape.kind.value = core::PolygonShape{std::move(subpaths), rule};
    shape.filled = true;
    return shape;
}

// A clockwise square on the page (corners in page points).
core::Subpath square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; }

// Both squares run the same way round, so the inner one has winding number 2: non-zero, hence
// black, but even, hence white under the even-odd rule.
TEST(DrawPositionedShape, NestedSquaresFollowTheFillRule) {
    struct Case {
        core::FillRule rule;
        core::Color inner;
    };
    const Case cases[] = {{core::FillRule::NonZeroWinding, black}, {core::FillRule::EvenOdd, white}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        Scene scene(20, 20);
        scene.draw(square_polygon({square(2, 2, 18, 18), square(6, 6, 14, 14)}, c.rule));
        EXPECT_EQ(scene.canvas.at(10, 10), c.inner);
        EXPECT_EQ(scene.canvas.at(4, 10), black);
        EXPECT_EQ(scene.canvas.at(1, 10), white);
    }
}

TEST(DrawPositionedShape, PolygonsAreSampledAtEachRowsTopEdge) {
    // Pixel rows 2.7 to 5.7: sampled at row tops, rows 2, 3 and 4 are inside.
    Scene scene(10, 10);
    scene.draw(square_polygon({square(2, scene.page_y(5.7), 6, scene.page_y(2.7))}, core::FillRule::NonZeroWinding));
    EXPECT_EQ(scene.canvas.red_column(3), (std::vector<int>{255, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST(DrawPositionedShape, LinesAreNeverFilledAndPolygonsNeverStroked) {
    Scene filled_line(20, 20);
    core::PositionedShape shape = line(2, 2, 15, 9, 3);
    // line() turns stroking on; it must be off here or the stroke would hide whether the fill was
    // ignored.
    shape.stroked = false;
    shape.filled = true;
    filled_line.draw(shape);
    EXPECT_TRUE(filled_line.canvas.all_white());

    Scene stroked_polygon(20, 20);
    core::PositionedShape polygon = square_polygon({square(2, 2, 18, 18)}, core::FillRule::NonZeroWinding);
    polygon.filled = false;
    polygon.stroked = true;
    polygon.line_width = 3;
    stroked_polygon.draw(polygon);
    EXPECT_TRUE(stroked_polygon.canvas.all_white());
}

TEST(DrawPositionedShape, DegenerateGeometryDrawsNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    core::PositionedShape infinite = rect(0, 0, inf, 5);
    infinite.filled = true;
    // Both flags are set so that neither the fill nor the stroke may paint an infinite rectangle.
    infinite.stroked = true;
    core::PositionedShape not_a_number = rect(nan, 0, 5, 5);
    not_a_number.filled = true;
    core::PositionedShape zero_length = line(5, 5, 5, 5, 1);
    // Page y 5.1 to 5.6 lies inside one pixel row and contains no row edge, so no sample falls
    // within the square.
    core::PositionedShape flat = square_polygon({square(2, 5.1, 18, 5.6)}, core::FillRule::NonZeroWinding);
    core::PositionedShape empty = square_polygon({{}, {{1, 1}}}, core::FillRule::EvenOdd);
    for (const core::PositionedShape* shape : {&infinite, &not_a_number, &zero_length, &flat, &empty}) {
        Scene scene(20, 20);
        scene.draw(*shape);
        EXPECT_TRUE(scene.canvas.all_white());
    }
}

TEST(ShapePixelBounds, CoversTheGeometryInPixels) {
    // Left edge 10, top edge 100, scale 2. For the rectangle, x 10 to 15 becomes 0 to 10, and y 90
    // to 94 becomes (100 - 94) * 2 = 12 to (100 - 90) * 2 = 20. The line's width adds nothing to
    // its bounds.
    const PageGeometry geometry{10, 100, 2};
    struct Case {
        const char* name;
        core::PositionedShape shape;
        PixelBounds bounds;
    };
    const Case cases[] = {
        {"rect", rect(10, 90, 5, 4), {0, 12, 10, 20}},
        {"line", line(20, 50, 12, 60, 1), {4, 80, 20, 100}},
        {"polygon", square_polygon({{{11, 99}, {15, 95}}, {{13, 90}}}, core::FillRule::EvenOdd), {2, 2, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelBounds b = shape_pixel_bounds(c.shape, geometry);
        EXPECT_EQ((std::vector<double>{b.min_x, b.min_y, b.max_x, b.max_y}),
                  (std::vector<double>{c.bounds.min_x, c.bounds.min_y, c.bounds.max_x, c.bounds.max_y}));
    }
    const PixelBounds empty = shape_pixel_bounds(square_polygon({}, core::FillRule::EvenOdd), geometry);
    // A polygon without points yields inverted bounds, minimum above maximum, which tells them
    // apart from those of a real shape.
    EXPECT_GT(empty.min_x, empty.max_x);
}

}  // namespace shape_drawing_test
}  // namespace zarn::render

/*
 * Runs short PDF content streams through the interpreter and checks what the painting operators
 * leave behind. A path is first built up in content.run.path; a painting operator then turns it
 * into path items (rectangles, polygons and single lines, already in the matrix's space) and, when
 * paint is collected, into one paint path holding the untransformed segments with their style and
 * matrix. Both kinds of output are stamped from the same z_counter, which is how they are matched
 * up. The later tests prefill the run's item count or feed very long paths to reach the limits,
 * and check which output is dropped and how often a warning is given.
 */
#include "pdf/src/content/interpreter/path_ops/path_operators.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/path_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::pdf {
namespace painting_test {

using testing::Collect;
using testing::ContentRun;
using testing::line_shape;
using testing::PathRun;
using testing::polygon_shape;
using testing::rect_shape;
using testing::repeated;
using testing::run_warning_record;
using testing::RunRecord;

using Shapes = std::vector<core::PathShape>;
using Segments = std::vector<core::PathSegment>;

// A NaN compares unequal even to itself, so it serves here as input only; a result that still held
// one could not pass an EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Every painting operator on the open triangle 0 0, 10 0, 10 10.
TEST(Painting, OperatorTable) {
    // Stroking an open path draws just the edges that were built: three points give two lines, and
    // no line runs back to the start.
    const core::PathShape open_edges[] = {line_shape(0, 0, 10, 0), line_shape(10, 0, 10, 10)};
    // Expected only from s, b and b*, which close the subpath before they paint.
    const core::PathShape closing_edge = line_shape(10, 10, 0, 0);
    struct Case {
        std::string_view op;
        bool close_first;
        bool stroke;
        bool fill;
        // Has a meaning only together with fill; the stroke-only rows leave it false and expect no
        // fill rule at all.
        bool even_odd;
    };
    const Case cases[] = {
        {"S", false, true, false, false},  {"s", true, true, false, false},  {"f", false, false, true, false},
        {"F", false, false, true, false},  {"f*", false, false, true, true}, {"B", false, true, true, false},
        {"B*", false, true, true, true},   {"b", true, true, true, false},   {"b*", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        PathRun content(Collect::PathsAndPaint);
        // The path is held in the run and not in the text, so it survives from one interpret call
        // to the next and the operator can be sent separately.
        content.interpret("0 0 m 10 0 l 10 10 l ").interpret(c.op);

        // Built in output order: the filled polygon comes first and the stroked edges follow, so
        // the comparison below also pins the order.
        Shapes expected;
        if (c.fill) {
            std::vector<core::Point> outline = {{0, 0}, {10, 0}, {10, 10}};
            // Closing repeats the start as a fourth outline point. A plain fill leaves the outline
            // at three points, although the area filled is the same.
            if (c.close_first)
                outline.push_back({0, 0});
            expected.push_back(polygon_shape({outline}, c.even_odd));
        }
        if (c.stroke) {
            expected.insert(expected.end(), std::begin(open_edges), std::end(open_edges));
            if (c.close_first)
                expected.push_back(closing_edge);
        }
        EXPECT_EQ(content.shapes(), expected);
        for (const PathItem& item : content.run.output.path_items) {
            // A path that is not made of rectangles alone never puts fill and stroke on one item:
            // the polygon carries the fill and each line the stroke. The shape's type therefore
            // tells which flag must be set.
            bool is_polygon = std::holds_alternative<core::PolygonShape>(item.shape.kind.value);
            EXPECT_EQ(item.shape.filled, is_polygon);
            EXPECT_EQ(item.shape.stroked, !is_polygon);
            // All items of one operator share its paint order; B gives three items here, all with
            // 1.
            EXPECT_EQ(item.shape.z_index, 1u);
        }

        // However many items the operator made, it leaves a single paint path that holds both the
        // fill and the stroke.
        ASSERT_EQ(content.run.output.paint_paths.size(), 1u);
        const core::PaintPath& paint = content.run.output.paint_paths[0];
        EXPECT_EQ(paint.stroke.has_value(), c.stroke);
        EXPECT_EQ(paint.fill_color.has_value(), c.fill);
        // Stays empty for S and s, so the comparison also checks that a path which is only stroked
        // records no fill rule.
        std::optional<core::FillRule> rule;
        if (c.fill)
            rule = c.even_odd ? core::FillRule::EvenOdd : core::FillRule::NonZeroWinding;
        EXPECT_EQ(paint.fill, rule);
        // One move and two lines make three segments; an operator that closes first adds a
        // ClosePath as the fourth and last.
        EXPECT_EQ(paint.segments.size(), c.close_first ? 4u : 3u);
        EXPECT_EQ(std::holds_alternative<core::ClosePath>(paint.segments.back().value), c.close_first);

        // Painting ends the path.
        EXPECT_TRUE(content.run.path.subpath_ops.empty());
        EXPECT_TRUE(content.run.path.paint_segments.empty());
        EXPECT_EQ(content.run.path.current_point, std::nullopt);
        EXPECT_EQ(content.run.path.subpath_start, std::nullopt);
        EXPECT_EQ(content.run.output.z_counter, 1u);
    }
}

// Line items hold transformed end points and a scaled width. The expected widths follow the length
// of the matrix's first row: 2 0 0 3 gives 2, so width 4 becomes 8 and the vertical scale of 3
// plays no part. The rotation 0 1 -1 0 has length 1 and keeps 3, and 3 4 0 1 has length 5, which
// turns the initial width 1 into 5.
TEST(Painting, StrokedLineAndItsWidth) {
    struct Case {
        std::string_view content;
        core::PathShape line;
        double width;
    };
    const Case cases[] = {
        {"0 0 m 100 0 l S", line_shape(0, 0, 100, 0), 1},
        {"2 0 0 3 5 7 cm 4 w 0 0 m 100 0 l S", line_shape(5, 7, 205, 7), 8},
        {"0 1 -1 0 0 0 cm 3 w 0 0 m 100 0 l S", line_shape(0, 0, 0, 100), 3},
        {"3 4 0 1 0 0 cm 0 0 m 1 0 l S", line_shape(0, 0, 3, 4), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        PathRun content;
        content.interpret(c.content);
        ASSERT_EQ(content.run.output.path_items.size(), 1u);
        const PathItem& item = content.run.output.path_items[0];
        EXPECT_EQ(item.shape.kind, c.line);
        EXPECT_DOUBLE_EQ(item.shape.line_width, c.width);
        EXPECT_TRUE(item.shape.stroked);
        EXPECT_FALSE(item.shape.filled);
    }
}

// When a path holds nothing but re operations, each rectangle becomes one item that carries fill
// and stroke together, unlike the polygon and lines of other paths. Closing with s or b adds an
// operation that is not a rectangle, which sends the path down the general route.
TEST(Painting, RectangleOnlyPathsGiveRectItems) {
    struct Case {
        std::string_view content;
        Shapes shapes;
        bool stroked;
        bool filled;
    };
    // In the rotated case a point x y maps to -y x, so the corners 10 10 and 60 30 land on -10 10
    // and -30 60. The item is the upright box around them: lower left corner -30 10, size 20 by
    // 50.
    const Case cases[] = {
        {"10 10 50 20 re f", {rect_shape(10, 10, 50, 20)}, false, true},
        {"0 1 -1 0 0 0 cm 10 10 50 20 re f", {rect_shape(-30, 10, 20, 50)}, false, true},
        // Negative sizes give the same box, the corner at its lower left.
        {"60 30 -50 -20 re S", {rect_shape(10, 10, 50, 20)}, true, false},
        {"0 0 1 1 re 5 5 2 3 re B", {rect_shape(0, 0, 1, 1), rect_shape(5, 5, 2, 3)}, true, true},
        // A rectangle is not closed again by s or b.
        {"0 0 1 1 re s", {line_shape(0, 0, 1, 0), line_shape(1, 0, 1, 1), line_shape(1, 1, 0, 1),
                          line_shape(0, 1, 0, 0)}, true, false},
        // An empty path is rectangle-only too: nothing, but a paint order.
        {"S", {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        PathRun content;
        content.interpret(c.content);
        EXPECT_EQ(content.shapes(), c.shapes);
        for (const PathItem& item : content.run.output.path_items) {
            // The s case yields lines, whose flags are covered by the operator table, so only
            // rectangles are compared with the flags of the case.
            if (!std::holds_alternative<core::RectShape>(item.shape.kind.value))
                continue;
            EXPECT_EQ(item.shape.stroked, c.stroked);
            EXPECT_EQ(item.shape.filled, c.filled);
        }
        // One operator takes one paint order, whether it made two items or, for the empty path,
        // none.
        EXPECT_EQ(content.run.output.z_counter, 1u);
    }
}

// The box takes the smallest and largest corner coordinates; a NaN beside a
// number does not spread.
TEST(Painting, RectangleBoxSkipsNaN) {
    PathRun content;
    // The operands are pushed by hand because a content stream has no way to write a NaN. In the
    // order x, y, width, height the NaN is the width, so the right-hand corners have a NaN x; the
    // box keeps x at 10 with width 0, while y still runs from 10 to 30.
    for (double number : {10.0, 10.0, nan, 20.0})
        content.run.operands.emplace_back().value = number;
    content.interpret("re f");
    EXPECT_EQ(content.shapes(), (Shapes{rect_shape(10, 10, 0, 20)}));
}

// A single operation other than re makes the whole path general. The rectangle then turns into a
// four-point outline that does not repeat its first corner, yet stroking still draws its fourth
// side from 10 30 back to 10 10. The open line gets no closing edge.
TEST(Painting, MixedPathGivesAPolygonAndEveryEdge) {
    PathRun content;
    content.interpret("10 10 50 20 re 0 0 m 5 5 l B");
    EXPECT_EQ(content.shapes(), (Shapes{polygon_shape({{{10, 10}, {60, 10}, {60, 30}, {10, 30}}, {{0, 0}, {5, 5}}}),
                                        line_shape(10, 10, 60, 10), line_shape(60, 10, 60, 30),
                                        line_shape(60, 30, 10, 30), line_shape(10, 30, 10, 10),
                                        line_shape(0, 0, 5, 5)}));
    const auto& items = content.run.output.path_items;
    EXPECT_TRUE(items[0].shape.filled);
    EXPECT_FALSE(items[0].shape.stroked);
    // Starts at 1 because item 0 is the polygon, checked just above.
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_TRUE(items[i].shape.stroked);
        EXPECT_FALSE(items[i].shape.filled);
    }
}

// An explicit h has the same effect on the outline as the closing operators b and b*: the start
// point appears again at the end.
TEST(Painting, ClosedFillRepeatsTheFirstPoint) {
    PathRun content;
    content.interpret("0 0 m 10 0 l 10 10 l h f");
    EXPECT_EQ(content.shapes(), (Shapes{polygon_shape({{{0, 0}, {10, 0}, {10, 10}, {0, 0}}})}));
}

TEST(Painting, CurvesAreFlattened) {
    PathRun content;
    content.interpret("0 0 m 0 100 100 100 100 0 c S");
    // The exact number of pieces is left open; the test asks only for a real subdivision and for
    // no more than 256 lines from one curve.
    ASSERT_GT(content.run.output.path_items.size(), 2u);
    EXPECT_LE(content.run.output.path_items.size(), 256u);
    const auto* first = std::get_if<core::LineShape>(&content.run.output.path_items.front().shape.kind.value);
    const auto* last = std::get_if<core::LineShape>(&content.run.output.path_items.back().shape.kind.value);
    ASSERT_TRUE(first && last);
    // The ends are compared exactly, without a tolerance: flattening must keep the curve's own
    // start and end points, or neighbouring pieces of a path would no longer meet.
    EXPECT_EQ(first->x1, 0);
    EXPECT_EQ(first->y1, 0);
    EXPECT_EQ(last->x2, 100);
    EXPECT_EQ(last->y2, 0);
}

TEST(Painting, SinglePointPathTakesAPaintOrderOnly) {
    PathRun content(Collect::PathsAndPaint);
    content.interpret("5 5 m S");
    EXPECT_TRUE(content.run.output.path_items.empty());
    EXPECT_EQ(content.run.output.z_counter, 1u);
    // The presentation layer still gets the path as built.
    ASSERT_EQ(content.run.output.paint_paths.size(), 1u);
    EXPECT_EQ(content.run.output.paint_paths[0].segments, (Segments{{core::MoveTo{5, 5}}}));
}

// Ending a path has to clear all of its state without making output or taking a paint order. That
// holds for n when collection is on, and for every painting operator when paths are not collected.
TEST(Painting, EndPathAndOperatorsWithoutCollectionOnlyEndThePath) {
    {
        PathRun content(Collect::PathsAndPaint);
        content.interpret("0 0 m 10 10 l n");
        EXPECT_TRUE(content.run.output.path_items.empty());
        EXPECT_TRUE(content.run.output.paint_paths.empty());
        EXPECT_TRUE(content.run.path.subpath_ops.empty());
        EXPECT_TRUE(content.run.path.paint_segments.empty());
        EXPECT_EQ(content.run.path.current_point, std::nullopt);
        EXPECT_EQ(content.run.output.z_counter, 0u);
    }
    for (std::string_view op : {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n"}) {
        SCOPED_TRACE(op);
        ContentRun content;
        // Paint collection alone is not enough to get paint paths; path collection has to be on as
        // well.
        content.run.collect.paint = true;
        // A path left by a run that collected paths, then switched off.
        content.run.path.subpath_ops = {{core::MoveTo{0, 0}}, {core::LineTo{1, 1}}};
        content.run.path.paint_segments = {{core::MoveTo{0, 0}}, {core::LineTo{1, 1}}};
        content.run.path.current_point = core::Point{1, 1};
        // A clip still waiting must go with the path, or it would be applied to whatever path is
        // painted next.
        content.run.path.pending_clip = true;
        content.interpret(op);
        EXPECT_TRUE(content.run.path.subpath_ops.empty());
        EXPECT_TRUE(content.run.path.paint_segments.empty());
        EXPECT_EQ(content.run.path.current_point, std::nullopt);
        EXPECT_FALSE(content.run.path.pending_clip);
        EXPECT_TRUE(content.run.output.path_items.empty());
        EXPECT_TRUE(content.run.output.paint_paths.empty());
        EXPECT_EQ(content.run.output.z_counter, 0u);
    }
}

// A clip's painting operator never fills.
TEST(Painting, PendingClipSuppressesTheFill) {
    struct Case {
        std::string_view content;
        Shapes shapes;
        std::size_t paint_paths;
        bool stroked;
    };
    // With the fill suppressed, W f has nothing left to paint and records no paint path. A
    // rectangle still gives its item, with neither flag set, while a polygon gives none at all. W
    // B and W b keep their stroke, and b still adds the closing edge from 10 0 to 0 0.
    const Case cases[] = {
        {"0 0 10 10 re W f", {rect_shape(0, 0, 10, 10)}, 0, false},
        {"0 0 10 10 re W B", {rect_shape(0, 0, 10, 10)}, 1, true},
        {"0 0 m 10 0 l 10 10 l W* f", {}, 0, false},
        {"0 0 m 10 0 l W b", {line_shape(0, 0, 10, 0), line_shape(10, 0, 0, 0)}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        PathRun content(Collect::PathsAndPaint);
        content.interpret(c.content);
        EXPECT_EQ(content.shapes(), c.shapes);
        for (const PathItem& item : content.run.output.path_items) {
            EXPECT_FALSE(item.shape.filled);
            EXPECT_EQ(item.shape.stroked, c.stroked);
        }
        ASSERT_EQ(content.run.output.paint_paths.size(), c.paint_paths);
        for (const core::PaintPath& paint : content.run.output.paint_paths) {
            EXPECT_EQ(paint.fill_color, std::nullopt);
            // A clipping operator leaves a paint path only on account of its stroke, so each one
            // present must have a stroke and no fill colour.
            EXPECT_TRUE(paint.stroke.has_value());
        }
        // The operator counts in the paint order even where it left nothing to draw, as in the W*
        // f case.
        EXPECT_EQ(content.run.output.z_counter, 1u);
        // Suppressing the fill does not suppress the clip: the path is added to the state's clip
        // list exactly once.
        EXPECT_EQ(content.run.graphics.state.clip_paths.size(), 1u);
        EXPECT_FALSE(content.run.path.pending_clip);
    }
}

// The clip does not outlast its painting operator.
TEST(Painting, FillAfterTheClipsOperatorFillsAgain) {
    PathRun content;
    content.interpret("0 0 10 10 re W n 1 1 2 2 re f");
    // W n makes no item of its own, so the single item here belongs to the second rectangle.
    ASSERT_EQ(content.run.output.path_items.size(), 1u);
    EXPECT_TRUE(content.run.output.path_items[0].shape.filled);
}

TEST(Painting, ItemsCarryTheStatesColoursAndAlphas) {
    PathRun content;
    // The state is set directly, so the test does not depend on the operators for colour and
    // transparency.
    content.run.graphics.state.stroke_rgb = {10, 20, 30};
    content.run.graphics.state.fill_rgb = {40, 50, 60};
    content.run.graphics.state.fill_alpha = 0.5;
    content.run.graphics.state.stroke_alpha = 0.2;
    content.interpret("0 0 m 1 0 l 1 1 l B");
    ASSERT_EQ(content.run.output.path_items.size(), 3u);
    // Every item carries both colours and both alphas, including those it does not use: the
    // polygon has a stroke colour and the two lines have a fill colour.
    for (const PathItem& item : content.run.output.path_items) {
        EXPECT_EQ(item.shape.stroke_color, (core::Color{10, 20, 30}));
        EXPECT_EQ(item.shape.fill_color, (core::Color{40, 50, 60}));
        EXPECT_EQ(item.shape.fill_alpha, 128);
        EXPECT_EQ(item.shape.stroke_alpha, 51);
    }
}

// Alphas become bytes alike in path items and paint paths.
TEST(Painting, AlphaBytes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double alpha;
        std::uint8_t byte;
    };
    // The alpha is limited to the range 0 to 1, multiplied by 255 and rounded: 0.5 gives 127.5 and
    // so 128, and 0.2 gives 51. NaN needs a result of its own, 0, because converting a NaN or an
    // out-of-range double to an integer is undefined in C++.
    const Case cases[] = {{1.0, 255}, {0.0, 0},   {0.5, 128}, {0.2, 51}, {-0.3, 0},
                          {1.7, 255}, {1.0 / 255, 1}, {nan, 0},   {-inf, 0}, {inf, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        PathRun content(Collect::PathsAndPaint);
        content.run.graphics.state.fill_alpha = c.alpha;
        content.run.graphics.state.stroke_alpha = c.alpha;
        content.interpret("0 0 1 1 re B");
        ASSERT_EQ(content.run.output.path_items.size(), 1u);
        EXPECT_EQ(content.run.output.path_items[0].shape.fill_alpha, c.byte);
        EXPECT_EQ(content.run.output.path_items[0].shape.stroke_alpha, c.byte);
        ASSERT_EQ(content.run.output.paint_paths.size(), 1u);
        const core::PaintPath& paint = content.run.output.paint_paths[0];
        // Both optionals must be filled before the stroke is dereferenced below, hence an ASSERT
        // and not an EXPECT.
        ASSERT_TRUE(paint.fill_color && paint.stroke);
        EXPECT_EQ(paint.fill_alpha, c.byte);
        EXPECT_EQ(paint.stroke->alpha, c.byte);
    }
}

// A paint path keeps the segments as written and stores the matrix beside them, so a consumer must
// apply ctm itself. The point 10 0 stays 10 0 here, where a path item would hold 30 20. The line
// width likewise stays in the path's own units.
TEST(Painting, PaintPathRecordsTheStrokeStyleFillAndMatrix) {
    PathRun content(Collect::PathsAndPaint);
    GraphicsState& state = content.run.graphics.state;
    state.stroke_rgb = {1, 2, 3};
    state.fill_rgb = {4, 5, 6};
    state.stroke_alpha = 0.5;
    state.fill_alpha = 0.25;
    content.interpret("2 0 0 2 10 20 cm 3 w 5 M 1 J 2 j [4 2.5] 1.5 d 0 0 m 10 0 l 10 10 l b*");
    ASSERT_EQ(content.run.output.paint_paths.size(), 1u);
    const core::PaintPath& paint = content.run.output.paint_paths[0];
    EXPECT_EQ(paint.segments, (Segments{{core::MoveTo{0, 0}},
                                        {core::LineTo{10, 0}},
                                        {core::LineTo{10, 10}},
                                        {core::ClosePath{}}}));
    core::StrokeStyle stroke;
    stroke.line_width = 3;  // not scaled by the matrix
    stroke.line_cap = core::LineCap::Round;
    stroke.line_join = core::LineJoin::Bevel;
    stroke.miter_limit = 5;
    stroke.dash_pattern = {4.0f, 2.5f};
    stroke.dash_phase = 1.5f;
    stroke.color = {1, 2, 3};
    stroke.alpha = 128;
    EXPECT_EQ(paint.stroke, stroke);
    EXPECT_EQ(paint.ctm, (core::Transform{2, 0, 0, 2, 10, 20}));
    EXPECT_EQ(paint.fill_color, (core::Color{4, 5, 6}));
    // 0.25 times 255 is 63.75, which rounds to 64.
    EXPECT_EQ(paint.fill_alpha, 64);
    EXPECT_EQ(paint.fill, core::FillRule::EvenOdd);
    EXPECT_EQ(paint.z_index, 1u);  // the operator's, as its path items
    EXPECT_EQ(paint.page_index, 0u);  // the caller places it on its page
}

// The J and j codes become the stroke's cap and join; codes the operators
// refuse leave the state's.
TEST(Painting, PaintPathCapAndJoinFromTheirCodes) {
    struct Case {
        std::string_view content;
        core::LineCap cap;
        core::LineJoin join;
    };
    // The first case sets neither code and so pins the initial cap and join, which are the same as
    // for code 0. In the last one, 3 J and -1 j come after accepted codes and must not replace
    // them or reset them to the defaults.
    const Case cases[] = {
        {"", core::LineCap::Butt, core::LineJoin::Miter},
        {"0 J 0 j", core::LineCap::Butt, core::LineJoin::Miter},
        {"1 J 1 j", core::LineCap::Round, core::LineJoin::Round},
        {"2 J 2 j", core::LineCap::ProjectingSquare, core::LineJoin::Bevel},
        {"2 J 1 j 3 J -1 j", core::LineCap::ProjectingSquare, core::LineJoin::Round},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        PathRun content(Collect::PathsAndPaint);
        content.interpret(c.content).interpret(" 0 0 m 1 1 l S");
        ASSERT_EQ(content.run.output.paint_paths.size(), 1u);
        const auto& stroke = content.run.output.paint_paths[0].stroke;
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->line_cap, c.cap);
        EXPECT_EQ(stroke->line_join, c.join);
    }
}

// A selected pattern fills with the flat colour, as when the pattern is
// not among the resources.
TEST(Painting, PatternFillFallsBackToTheColour) {
    PathRun content(Collect::PathsAndPaint);
    // The pattern's name and flag are set straight on the state, so no colour operator runs and
    // fill_rgb remains the value given below.
    content.run.graphics.state.fill_pattern_name = "P1";
    content.run.graphics.state.fill_is_pattern = true;
    content.run.graphics.state.fill_rgb = {9, 8, 7};
    content.interpret("0 0 m 10 0 l 10 10 l f");
    ASSERT_EQ(content.run.output.paint_paths.size(), 1u);
    EXPECT_EQ(content.run.output.paint_paths[0].fill_color, (core::Color{9, 8, 7}));
    EXPECT_EQ(content.run.output.paint_paths[0].fill_alpha, 255);
    EXPECT_EQ(content.run.output.path_items.size(), 1u);
}

// Every painting operator advances the run's paint order; its paint path
// and its path items take the new value, so a consumer can tell which
// items a paint path also draws. The lone point draws no item but has a
// paint path.
TEST(Painting, PaintOrder) {
    PathRun content(Collect::PathsAndPaint);
    // The operators take these orders: the first S takes 1, W n takes none, the lone point's S
    // takes 2, f takes 3 for both of its rectangles, and the last S takes 4. The items therefore
    // read 1, 3, 3, 4, without the 2.
    content.interpret("0 0 m 1 1 l S 0 0 10 10 re W n 5 5 m S 0 0 1 1 re 2 2 1 1 re f 0 0 m 2 2 l S");
    std::vector<std::uint64_t> paint_order;
    for (const core::PaintPath& paint : content.run.output.paint_paths)
        paint_order.push_back(paint.z_index);
    EXPECT_EQ(paint_order, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    std::vector<std::uint32_t> item_order;
    for (const PathItem& item : content.run.output.path_items)
        item_order.push_back(item.shape.z_index);
    EXPECT_EQ(item_order, (std::vector<std::uint32_t>{1, 3, 3, 4}));
    EXPECT_EQ(content.run.output.z_counter, 4u);
}

// A record keeps only its own segments: a long path ended by n before it
// leaves no spare room in every later record (10,000 small fills after one
// long clip path would otherwise hold 10,000 times its size).
TEST(Painting, PaintPathHoldsNoRoomBeyondItsSegments) {
    PathRun content(Collect::PathsAndPaint);
    std::string long_path = "0 0 m";
    for (int i = 0; i < 1000; ++i)
        long_path += " " + std::to_string(i) + " 1 l";
    // The long path has 1001 segments and is dropped by n. Two short paths follow, so that room
    // carried over into any later record would show, not only in the first.
    content.interpret(long_path + " W n 0 0 m 5 5 l S 1 1 m 2 2 l S");
    ASSERT_EQ(content.run.output.paint_paths.size(), 2u);
    for (const core::PaintPath& paint : content.run.output.paint_paths) {
        EXPECT_EQ(paint.segments.size(), 2u);
        // The capacity is the point of this test; the size would be right even if a record had
        // taken over the run's large buffer.
        EXPECT_EQ(paint.segments.capacity(), 2u);
    }
}

TEST(Painting, WithoutPaintNoPaintPaths) {
    PathRun content(Collect::Paths);
    content.interpret("0 0 m 10 0 l 10 10 l B");
    EXPECT_TRUE(content.run.output.paint_paths.empty());
    // The items do not depend on paint collection: B still gives the polygon and its two edges.
    EXPECT_EQ(content.run.output.path_items.size(), 3u);
}

// A run that has already made `count` items.
void fill_items(PathRun& content, std::size_t count) {
    // The limit goes by path_items_made and not by the vector's size, so both are set together, as
    // they would stand in a run that kept every item.
    content.run.output.path_items.resize(count);
    content.run.output.path_items_made = count;
}

TEST(Painting, RectangleItemsStopAtTheLimitWithOneWarning) {
    PathRun content;
    fill_items(content, limits::max_path_items - 1);
    // One place is left: the first rectangle takes it and the second is dropped with the warning.
    // The S further down is over the limit again but must not repeat it.
    content.interpret("0 0 1 1 re 2 2 1 1 re f");
    EXPECT_EQ(content.run.output.path_items.size(), limits::max_path_items);
    EXPECT_EQ(content.run.output.path_items.back().shape.kind, rect_shape(0, 0, 1, 1));
    content.interpret(" 0 0 1 1 re S");
    EXPECT_EQ(content.run.output.path_items.size(), limits::max_path_items);
    EXPECT_EQ(content.records(), std::vector<RunRecord>{run_warning_record(
                                     "path segment count exceeded limit (100000), dropping further paths")});
    EXPECT_EQ(content.messages().size(), 1u);
}

TEST(Painting, OtherItemsStopAtTheLimitSilently) {
    PathRun content;
    fill_items(content, limits::max_path_items - 2);
    // Three edges compete for two places, so the last item kept is the second edge, 1 0 to 1 1.
    // Unlike a path of rectangles alone, this route drops the rest without a warning, and so does
    // the B that follows.
    content.interpret("0 0 m 1 0 l 1 1 l 0 1 l S");
    EXPECT_EQ(content.run.output.path_items.size(), limits::max_path_items);
    EXPECT_EQ(content.run.output.path_items.back().shape.kind, line_shape(1, 0, 1, 1));
    content.interpret(" 0 0 m 1 0 l 1 1 l B");
    EXPECT_EQ(content.run.output.path_items.size(), limits::max_path_items);
    EXPECT_TRUE(content.records().empty());

    // A polygon takes the last place; its edges are dropped.
    PathRun almost;
    fill_items(almost, limits::max_path_items - 1);
    almost.interpret("0 0 m 1 0 l 1 1 l B");
    EXPECT_EQ(almost.run.output.path_items.size(), limits::max_path_items);
    EXPECT_EQ(almost.run.output.path_items.back().shape.kind, polygon_shape({{{0, 0}, {1, 0}, {1, 1}}}));
}

// A run that keeps only some items (one made for table detection) still
// counts the others, so the limit cuts the page where it would with all kept.
TEST(Painting, ItemsLeftOutCountTowardTheLimit) {
    PathRun content;
    // Returning false leaves the shape out of the output; here polygons are left out.
    content.run.collect.keep_path_item = [](const core::PathShape& shape) {
        return !std::holds_alternative<core::PolygonShape>(shape.value);
    };
    content.interpret("0 0 m 10 0 l 10 10 l B 0 0 5 5 re f");
    EXPECT_EQ(content.shapes(), (std::vector<core::PathShape>{line_shape(0, 0, 10, 0), line_shape(10, 0, 10, 10),
                                                              rect_shape(0, 0, 5, 5)}));
    // The polygon and two edges of B and the rectangle make four, though only three were kept.
    EXPECT_EQ(content.run.output.path_items_made, 4u);

    PathRun full;
    full.run.collect.keep_path_item = content.run.collect.keep_path_item;
    // Only the counter is raised and the vector stays empty. The polygon uses up the last place
    // even though the filter leaves it out, so the rectangle after it is over the limit and gives
    // the warning.
    full.run.output.path_items_made = limits::max_path_items - 1;
    full.interpret("0 0 m 10 0 l 10 10 l f 0 0 5 5 re f");
    EXPECT_TRUE(full.run.output.path_items.empty());
    EXPECT_EQ(full.records(), std::vector<RunRecord>{run_warning_record(
                                  "path segment count exceeded limit (100000), dropping further paths")});
}

// The operation and item limits share their warning: a run gives one.
TEST(Painting, LimitWarningsShareOneFlag) {
    PathRun content;
    // One operation too many raises the operation warning. The f then fills the item list exactly,
    // and the next rectangle goes over the item limit, which would warn if the flag were not
    // already set.
    content.interpret(repeated("0 0 1 1 re ", limits::max_subpath_ops + 1));
    content.interpret("f");
    EXPECT_EQ(content.run.output.path_items.size(), limits::max_path_items);
    content.interpret(" 0 0 1 1 re f");
    EXPECT_EQ(content.records(),
              std::vector<RunRecord>{
                  run_warning_record("subpath op count exceeded limit (100000), dropping further ops")});
}

TEST(Painting, FilledPolygonKeepsAtMostItsPointsWithOneWarningPerRun) {
    // 392 curves of 256 points and the start: 100353 points.
    const std::string path =
        "0 0 m " + repeated("1000000 1000000 -1000000 1000000 1 0 c -1000000 1000000 1000000 1000000 0 0 c ", 196);
    struct Case {
        std::string_view op;
        std::size_t edges;
    };
    for (const auto& c : {Case{"f", 0}, Case{"B", 100'352}}) {
        SCOPED_TRACE(c.op);
        PathRun content;
        content.interpret(path).interpret(c.op);
        // The polygon takes one place and the edges take what remains. For B that is 1 plus the
        // smaller of 100352 and 99999, so exactly the limit; for f it is the polygon alone.
        ASSERT_EQ(content.run.output.path_items.size(), 1 + std::min(c.edges, limits::max_path_items - 1));
        const auto* polygon = std::get_if<core::PolygonShape>(&content.run.output.path_items[0].shape.kind.value);
        ASSERT_NE(polygon, nullptr);
        ASSERT_EQ(polygon->subpaths.size(), 1u);
        EXPECT_EQ(polygon->subpaths[0].size(), limits::max_polygon_points);
        // A second path that is too long is cut again but adds no record. In the B case the edges
        // that did not fit leave no record either.
        content.interpret(" n").interpret(path).interpret(" f");
        EXPECT_EQ(content.records(),
                  std::vector<RunRecord>{run_warning_record("filled path exceeds 100000 points, truncating",
                                                            PdfWarningKind::ResourceLimit)});
    }
}

TEST(Painting, StrokedPathIsNotBoundByThePolygonCap) {
    // The control points lie a million units out, so each of the 392 curves is split into its full
    // 256 pieces, 100352 lines in all.
    const std::string path =
        "0 0 m " + repeated("1000000 1000000 -1000000 1000000 1 0 c -1000000 1000000 1000000 1000000 0 0 c ", 196);
    PathRun content;
    content.interpret(path).interpret("S");
    // Stroking builds no polygon, so the cap on points and its warning do not come into play; the
    // lines stop at the item limit, silently.
    EXPECT_EQ(content.run.output.path_items.size(), limits::max_path_items);
    EXPECT_TRUE(content.records().empty());
}

}  // namespace painting_test
}  // namespace zarn::pdf

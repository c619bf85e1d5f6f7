/*
 * Checks how painted shapes become ruling lines and how those lines are snapped, merged and split
 * by direction. Extraction is tested with tables of single shapes, with shaded cells that count
 * only when too few of them are framed by other rules, and with random pages held against a plain
 * scan. The prefilter may_hold_rule is tied to extraction: a line that gives a rule must pass it.
 * The later tests start from hand-made lines, so snapping and merging are checked apart from
 * extraction.
 */
#include "pdf/src/table/ruling_lines.h"

#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {

// GoogleTest finds this through the argument's namespace when it prints a failed comparison, so it
// has to stand in the namespace of RulingLine and not in the test namespace below.
inline void PrintTo(const RulingLine& line, std::ostream* out) {
    *out << (line.is_vertical ? "V " : "H ") << line.position << " [" << line.start << ", " << line.end << "]";
}

namespace ruling_lines_test {

using testing::line_item;
using testing::rect_item;

const double nan = std::numeric_limits<double>::quiet_NaN();

RulingLine h(double y, double x0, double x1) { return RulingLine{y, x0, x1, false}; }
RulingLine v(double x, double y0, double y1) { return RulingLine{x, y0, y1, true}; }

PathItem unpainted_line(double x1, double y1, double x2, double y2) {
    PathItem item = line_item(x1, y1, x2, y2);
    item.shape.stroked = false;
    return item;
}

// Painted both ways, so that when extraction ignores it the reason is the kind of shape and not
// the missing paint.
PathItem polygon_item() {
    PathItem item;
    item.shape.kind.value = core::PolygonShape{};
    item.shape.stroked = true;
    item.shape.filled = true;
    return item;
}

struct ExtractCase {
    std::string name;
    std::vector<PathItem> items;
    // Compared with ==, in drawing order, so a case cannot expect a rule with a NaN in it.
    std::vector<RulingLine> expected;
};

TEST(ExtractRulingLines, TurnsEachShapeIntoItsRules) {
    // A segment becomes a rule if it is at least 5 long and less than 3 thick; it lies at the
    // middle of its thickness, with its ends in rising order. The first case spans y 200.4 to
    // 201.6, 1.2 thick, and so lies at 201. A rectangle thinner than 3 is treated the same way, as
    // one rule along its centre. A thicker stroked one gives each side that is at least 5 long: 50
    // x 4 keeps top and bottom and loses its sides.
    const std::vector<ExtractCase> cases = {
        {"reversed horizontal segment", {line_item(100, 200.4, 10, 201.6)}, {h(201.0, 10, 100)}},
        {"vertical segment", {line_item(7, 50, 8, 10)}, {v(7.5, 10, 50)}},
        {"exactly 5 long", {line_item(0, 0, 5, 0)}, {h(0, 0, 5)}},
        {"just under 5 long", {line_item(0, 0, 4.99, 0)}, {}},
        {"exactly 3 thick", {line_item(0, 0, 6, 3)}, {}},
        {"vertical exactly 5 long, just under 3 thick", {line_item(0, 0, 2.99, 5)}, {v(1.495, 0, 5)}},
        {"diagonal", {line_item(0, 0, 10, 10)}, {}},
        {"NaN end", {line_item(0, 0, nan, 0)}, {}},
        {"neither stroked nor filled", {unpainted_line(0, 0, 50, 0)}, {}},
        {"polygon", {polygon_item()}, {}},
        {"filled thin horizontal bar", {rect_item(10, 20, 100, 1, false, true)}, {h(20.5, 10, 110)}},
        {"filled thin vertical bar", {rect_item(10, 20, 2, 30, false, true)}, {v(11, 20, 50)}},
        {"negative width", {rect_item(50, 20, -40, 1, false, true)}, {h(20.5, 10, 50)}},
        {"negative height", {rect_item(10, 50, 2, -30, true, false)}, {v(11, 20, 50)}},
        {"stroked rectangle",
         {rect_item(10, 20, 50, 30, true, false)},
         {h(20, 10, 60), h(50, 10, 60), v(10, 20, 50), v(60, 20, 50)}},
        {"stroked rectangle too low for sides", {rect_item(10, 20, 50, 4, true, true)}, {h(20, 10, 60), h(24, 10, 60)}},
        {"stroked rectangle too narrow for top and bottom",
         {rect_item(10, 20, 4, 50, true, false)},
         {v(10, 20, 70), v(14, 20, 70)}},
        {"stroked small square", {rect_item(10, 20, 4, 4, true, false)}, {}},
        {"items in order",
         {line_item(0, 300, 50, 300), rect_item(0, 0, 1, 40, true, false), line_item(0, 100, 50, 100)},
         {h(300, 0, 50), v(0.5, 0, 40), h(100, 0, 50)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extract_ruling_lines(c.items), c.expected);
    }
}

// A run made for table detection keeps only the shapes may_hold_rule
// accepts, so it must accept every shape that gives a rule, in the page's
// frame or a quarter-turned one (the lines of the cases above, swapped and
// negated), and may leave out what never does.
TEST(MayHoldRule, KeepsEveryShapeThatGivesARule) {
    std::vector<core::LineShape> lines = {{100, 200.4, 10, 201.6}, {7, 50, 8, 10},   {0, 0, 5, 0},
                                          {0, 0, 4.99, 0},         {0, 0, 6, 3},     {0, 0, 2.99, 5},
                                          {0, 0, 10, 10},          {0, 0, nan, 0},   {0, 0, 4.999999, 2.999999},
                                          {0, 0, 5.000001, 3.0},   {0, 0, 2.5, 2.5}};
    std::mt19937 random(6017);
    for (int i = 0; i < 2000; ++i) {
        // Hundredths from 0 to 15.99 keep the lengths small, so many random lines fall close to
        // the limits of 3 and 5.
        auto coordinate = [&]() { return double(random() % 1600) / 100.0; };
        lines.push_back({coordinate(), coordinate(), coordinate(), coordinate()});
    }
    for (const core::LineShape& line : lines) {
        // The line itself, with x and y swapped, swapped and mirrored in 612, and turned by half a
        // page. Subtracting from 612 or 792 rounds, so a length that sits on a limit can move
        // slightly over it; the filter has to accept such a line whenever extraction does.
        const core::LineShape turns[] = {line,
                                         {line.y1, line.x1, line.y2, line.x2},
                                         {612 - line.y1, line.x1, 612 - line.y2, line.x2},
                                         {792 - line.x1, 612 - line.y1, 792 - line.x2, 612 - line.y2}};
        for (const core::LineShape& turned : turns) {
            const std::vector<PathItem> items = {line_item(turned.x1, turned.y1, turned.x2, turned.y2)};
            // Only this direction is required. The filter may accept a shape that gives no rule,
            // as the 4 x 4 rectangle below shows, but refusing one that does would lose a rule.
            if (!extract_ruling_lines(items).empty()) {
                EXPECT_TRUE(may_hold_rule(items[0].shape.kind))
                    << turned.x1 << " " << turned.y1 << " " << turned.x2 << " " << turned.y2;
            }
        }
    }
    EXPECT_TRUE(may_hold_rule(rect_item(10, 20, 4, 4, true, false).shape.kind));
    EXPECT_FALSE(may_hold_rule(polygon_item().shape.kind));
    EXPECT_FALSE(may_hold_rule(core::PathShape{core::LineShape{0, 0, 10, 10}}));   // slanted
    EXPECT_FALSE(may_hold_rule(core::PathShape{core::LineShape{0, 0, 2, 0.5}}));   // a piece of a curve
}

std::vector<PathItem> shaded_cells(int count) {
    std::vector<PathItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(rect_item(100.0 * i, 0, 50, 20, false, true));
    return items;
}

TEST(ExtractRulingLines, UsesFillOnlyRectanglesWhenMostAreNotFramed) {
    // No strokes at all: every shaded cell gives its four sides, in order.
    EXPECT_EQ(extract_ruling_lines(shaded_cells(4)).size(), 16u);
    EXPECT_EQ(extract_ruling_lines(shaded_cells(1)),
              (std::vector<RulingLine>{h(0, 0, 50), h(20, 0, 50), v(0, 0, 20), v(50, 0, 20)}));

    // Rules around the first `framed` of three cells (x 0..50 and 100..150).
    auto page = [](int framed) {
        // The three cells share their top and bottom, so the horizontal rules around one cell lie
        // at the right heights for all of them. The verticals tell the cells apart: those at 0 and
        // 50 are far from 100 and 150.
        std::vector<PathItem> items = shaded_cells(3);
        for (int i = 0; i < framed; ++i)
            items.push_back(rect_item(100.0 * i, 0, 50, 20, true, false));
        return items;
    };
    // With two of three framed, just the 2 x 4 stroked sides remain. With one of three, its 4
    // sides are joined by the 3 x 4 sides of all the shaded cells, the framed one included.
    EXPECT_EQ(extract_ruling_lines(page(2)).size(), 8u) << "two of three framed: shading dropped";
    EXPECT_EQ(extract_ruling_lines(page(1)).size(), 4u + 12u) << "one of three framed: shading kept";
}

TEST(ExtractRulingLines, FramingNeedsEverySideWithinSix) {
    struct Case {
        double offset;  // of the frame's rules from the shaded cell's sides
        bool framed;
    };
    // The limit is strict: a rule 5.99 away still frames a side and one 6 away does not, in either
    // direction.
    const Case cases[] = {{0.0, true}, {5.99, true}, {-5.99, true}, {6.0, false}, {-6.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // One shaded cell, framed by rules moved by the offset: when it is
        // framed (1 of 1) its sides are dropped.
        std::vector<PathItem> items = {rect_item(100, 100, 50, 20, false, true),
                                       line_item(0, 100 + c.offset, 300, 100 + c.offset),
                                       line_item(0, 120 + c.offset, 300, 120 + c.offset),
                                       line_item(100 + c.offset, 0, 100 + c.offset, 300),
                                       line_item(150 + c.offset, 0, 150 + c.offset, 300)};
        // Four rules alone when the cell is framed, or four rules plus the cell's four sides when
        // it is not.
        EXPECT_EQ(extract_ruling_lines(items).size(), c.framed ? 4u : 8u);
        // One missing side is enough to leave it unframed.
        items.pop_back();
        // Three rules plus four sides, whatever the offset, because the right side now has no rule
        // near it.
        EXPECT_EQ(extract_ruling_lines(items).size(), 7u);
    }
}

// Equal field by field, NaNs included.
bool identical(const RulingLine& a, const RulingLine& b) {
    auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
    return same(a.position, b.position) && same(a.start, b.start) && same(a.end, b.end) &&
           a.is_vertical == b.is_vertical;
}

// The framing question asked of every collected rule.
bool near_any(const std::vector<RulingLine>& lines, bool is_vertical, double value) {
    // Looks at the position alone and not at how far the rule extends, so a short rule elsewhere
    // on the page can frame a side. A NaN on either side makes the comparison false and never
    // counts as near.
    for (const RulingLine& line : lines)
        if (line.is_vertical == is_vertical && std::fabs(line.position - value) < 6.0)
            return true;
    return false;
}

TEST(ExtractRulingLines, FramingAgreesWithAScanOverAllRules) {
    std::mt19937 random(30106);
    const double values[] = {0, 3, 6, 5.999, 6.001, 12, 100, -6, nan, std::numeric_limits<double>::infinity()};
    auto pick = [&]() { return values[random() % std::size(values)] + double(random() % 3) * 0.5; };
    for (int round = 0; round < 300; ++round) {
        std::vector<PathItem> strokes, shading, all;
        for (int i = int(random() % 8); i > 0; --i) {
            double a = pick(), b = pick();
            strokes.push_back(random() % 2 ? line_item(a, b, a + 40, b) : line_item(a, b, a, b + 40));
        }
        // Sizes of at least 5 (or NaN), so that no shaded cell is a thin bar.
        auto size = [&]() { return random() % 10 == 0 ? nan : 5.0 + double(random() % 40); };
        // At least one shaded cell per round, so the question of framing always comes up.
        for (int i = 1 + int(random() % 6); i > 0; --i)
            shading.push_back(rect_item(pick(), pick(), size(), size(), false, true));
        // Strokes and shading are interleaved, which makes sure that a cell is also judged by
        // rules drawn after it.
        for (std::size_t i = 0; i < std::max(strokes.size(), shading.size()); ++i) {
            if (i < shading.size()) all.push_back(shading[i]);
            if (i < strokes.size()) all.push_back(strokes[i]);
        }
        std::vector<RulingLine> rules = extract_ruling_lines(strokes);
        std::size_t framed = 0;
        for (const PathItem& item : shading) {
            const auto& r = std::get<core::RectShape>(item.shape.kind.value);
            framed += near_any(rules, false, r.y) && near_any(rules, false, r.y + r.height) &&
                      near_any(rules, true, r.x) && near_any(rules, true, r.x + r.width);
        }
        std::vector<RulingLine> expected = rules;
        // Shading is used only when fewer than half of the cells are framed. With one of two
        // framed, 2 x 1 < 2 is false and the shading is dropped. When used, its sides follow all
        // the stroked rules, whatever the drawing order.
        if (2 * framed < shading.size()) {
            // Alone, no shaded cell is framed, so all give their sides.
            for (const RulingLine& side : extract_ruling_lines(shading))
                expected.push_back(side);
        }
        SCOPED_TRACE(round);
        std::vector<RulingLine> got = extract_ruling_lines(all);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(identical(got[i], expected[i])) << i;
    }
}

TEST(SnapRulingLines, RoundsToThreesHalvesAwayFromZeroAndOrdersTheEnds) {
    // 4.5 / 3 = 1.5 rounds to 2 and gives 6, and -4.5 gives -6, while 4.4 goes down to 3. The
    // first and second lines come in with their ends reversed, so the ends must be put in order as
    // well as rounded.
    std::vector<RulingLine> lines = {h(4.4, 4.5, -4.5), v(-4.5, 10, 1.4), h(1.5, -1.5, 0)};
    snap_ruling_lines(lines);
    EXPECT_EQ(lines, (std::vector<RulingLine>{h(3, -6, 6), v(-6, 0, 9), h(3, -3, 0)}));
}

TEST(MergeCollinearLines, JoinsPiecesOfOneRule) {
    struct Case {
        std::string name;
        std::vector<RulingLine> input;
        std::vector<RulingLine> expected;
    };
    // Pieces join when their positions are less than 3 apart and the gap between them is at most
    // 6. In the first case 99 to 105 is a gap of 6 and closes, 201 to 210 is 9 and stays.
    // Comparing with the run's first line stops a slow drift: the line at 4 is only 2 from the one
    // before it but 4 from the start of the run at 0, so it begins a new run.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"gap within 6 joins, wider stays apart",
         {h(300, 210, 249), h(300, 105, 201), h(300, 0, 99)},
         {h(300, 0, 201), h(300, 210, 249)}},
        {"gap exactly 6 joins", {h(0, 0, 10), h(0, 16, 30)}, {h(0, 0, 30)}},
        {"gap just over 6 stays apart", {h(0, 0, 10), h(0, 16.01, 30)}, {h(0, 0, 10), h(0, 16.01, 30)}},
        {"3 apart never joins", {h(303, 0, 100), h(300, 0, 100)}, {h(300, 0, 100), h(303, 0, 100)}},
        {"a contained piece keeps the longer end", {h(0, 0, 100), h(0, 10, 20)}, {h(0, 0, 100)}},
        {"positions compare with the run's first line",
         {h(0, 0, 10), h(2, 5, 20), h(4, 15, 30)},
         {h(0, 0, 20), h(4, 15, 30)}},
        {"a NaN end gives way", {h(0, 0, 10), h(0, 3, nan)}, {h(0, 0, 10)}},
        {"sorted by position then start", {v(9, 50, 60), v(0, 20, 30), v(9, 0, 10)}, {v(0, 20, 30), v(9, 0, 10), v(9, 50, 60)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(merge_collinear_lines(c.input), c.expected);
    }
}

TEST(SplitAndMergeLines, ReturnsHorizontalsThenVerticals) {
    // The pieces at x 0 are 2 apart and join into 0 to 20, so the split lists are merged and not
    // just sorted by direction. A direction with no lines gives an empty list.
    auto [only_h, only_v] = split_and_merge_lines({v(0, 0, 10), v(0, 12, 20), v(9, 0, 10)});
    EXPECT_TRUE(only_h.empty());
    EXPECT_EQ(only_v, (std::vector<RulingLine>{v(0, 0, 20), v(9, 0, 10)}));

    // The directions are mixed and the horizontals come in falling order; the result has them
    // rising by position.
    auto [horizontal, vertical] = split_and_merge_lines({h(6, 0, 9), v(3, 0, 9), h(0, 0, 9)});
    EXPECT_EQ(horizontal, (std::vector<RulingLine>{h(0, 0, 9), h(6, 0, 9)}));
    EXPECT_EQ(vertical, (std::vector<RulingLine>{v(3, 0, 9)}));
}

}  // namespace ruling_lines_test
}  // namespace zarn::pdf

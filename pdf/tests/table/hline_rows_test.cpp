/*
 * Checks how the heights of horizontal rules become the row edges of a table. The thinning tests
 * cover the step that sorts values and drops those too close to the last one kept, with slightly
 * different limits for row edges and positions. The hline_rows test covers the decision itself:
 * whether a set of rules and verticals gives a table, which edges it has, and whether the
 * verticals frame it.
 */
#include "pdf/src/table/hline_rows.h"

#include "pdf/src/table/edge_thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace hline_rows_test {

const double nan = std::numeric_limits<double>::quiet_NaN();

// A ruling line is its fixed coordinate, then its two ends along the other axis: y with an x-range
// here, x with a y-range for vrule below.
RulingLine hrule(double y, double x0 = 72, double x1 = 540) { return RulingLine{y, x0, x1, false}; }
RulingLine vrule(double x, double y0, double y1) { return RulingLine{x, y0, y1, true}; }

// A row edge must lie more than 3 from the last one kept, while a position may lie exactly 3 from
// it.
TEST(EdgeThinning, RowEdgesMergeAtOneStepPositionsDoNot) {
    struct Case {
        std::string name;
        std::vector<double> values;
        std::vector<double> rows;       // thin_row_edges
        std::vector<double> positions;  // thin_positions
    };
    const Case cases[] = {
        {"exactly 3 apart", {303, 300}, {300}, {300, 303}},
        {"2.9 apart", {300, 302.9}, {300}, {300}},
        {"3.1 apart", {300, 303.1}, {300, 303.1}, {300, 303.1}},
        {"6 apart", {306, 300}, {300, 306}, {300, 306}},
        // Compared with the last kept value, not the last seen.
        {"a run of close values", {300, 302, 304, 306}, {300, 304}, {300, 304}},
        {"empty", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> rows = c.values;
        thin_row_edges(rows);
        EXPECT_EQ(rows, c.rows);
        std::vector<double> positions = c.values;
        thin_positions(positions);
        EXPECT_EQ(positions, c.positions);
    }
}

// Values come in any order, often top to bottom (descending); either way
// they are thinned in ascending total order, -0 before +0.
TEST(EdgeThinning, ThinsInAscendingTotalOrderFromAnyOrder) {
    struct Case {
        std::string name;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"descending", {5, 0.0, -0.0, -4}},
        {"ascending", {-4, -0.0, 0.0, 5}},
        {"no order", {0.0, 5, -4, -0.0}},
        {"descending with repeats", {5, 5, 0.0, -0.0, -0.0, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> positions = c.values;
        thin_positions(positions);
        // The vectors compare with ==, which takes -0 and +0 as equal, so the sign is checked
        // separately. Sorted, -0 comes first and is kept, 4 above -4; the +0 after it is 0 away
        // and drops.
        ASSERT_EQ(positions, std::vector<double>({-4, 0, 5}));
        EXPECT_TRUE(std::signbit(positions[1]));
        std::vector<double> rows = c.values;
        thin_row_edges(rows);
        ASSERT_EQ(rows, std::vector<double>({-4, 0, 5}));
        EXPECT_TRUE(std::signbit(rows[1]));
    }
}

// Comparisons with NaN are false, so a rule that keeps what is more than 3 away loses it, and a
// rule that drops what is less than 3 away keeps it. The two functions are held to these opposite
// results.
TEST(EdgeThinning, ANaNIsDroppedFromRowEdgesAndKeptAmongPositions) {
    std::vector<double> rows{300, nan};
    thin_row_edges(rows);
    EXPECT_EQ(rows, std::vector<double>({300}));
    std::vector<double> positions{300, nan};
    thin_positions(positions);
    // NaN is unequal to itself, so a whole-vector comparison would fail even on the right result.
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_TRUE(std::isnan(positions[1]));
}

TEST(HlineRows, ChoosesTheModeAndTheEdges) {
    struct Case {
        std::string name;
        std::vector<RulingLine> horizontal;
        std::vector<RulingLine> vertical;
        std::optional<std::vector<double>> edges;  // nothing: no table
        HlineMode mode = HlineMode::Normal;
    };
    // The default rule ends, 72 and 540, widened by 3: verticals at 69 and 543 still count as
    // inside, one at 543.1 does not.
    const double lo = 72 - 3.0;
    const double hi = 540 + 3.0;
    // Row thinning would turn 498, 501, 504 into 498 and 504. The expected 501 alone shows that a
    // vertical's end is left out when it is within 3 of the rule, whose own height stays. With
    // four rules, two verticals inside the x-range make a grid and no table here; with one inside,
    // the rules still give the table.
    const Case cases[] = {
        {"three rules", {hrule(702), hrule(651), hrule(300)}, {}, std::vector<double>{300, 651, 702}},
        {"heights 3 apart are one edge", {hrule(303), hrule(300), hrule(600)}, {}, std::vector<double>{300, 600}},
        {"one rule", {hrule(300)}, {}, std::nullopt},
        {"two pieces at one height", {hrule(300, 72, 200), hrule(300, 300, 540)}, {}, std::nullopt},
        {"no rules", {}, {vrule(72, 300, 600), vrule(540, 300, 600)}, std::nullopt},
        // A header underline framed by verticals takes their ends as edges.
        {"framed underline",
         {hrule(501)},
         {vrule(72, 300, 600), vrule(540, 300, 600)},
         std::vector<double>{300, 501, 600},
         HlineMode::Framed},
        // The ends are taken from all verticals, wherever they stand.
        {"framed underline, verticals apart",
         {hrule(501)},
         {vrule(900, 297, 450), vrule(1000, 480, 603)},
         std::vector<double>{297, 501, 603},
         HlineMode::Framed},
        {"framed underline, ends 3 from it",
         {hrule(501)},
         {vrule(72, 498, 504), vrule(540, 498, 504)},
         std::vector<double>{501},
         HlineMode::Framed},
        {"framed underline, ends 3.1 from it",
         {hrule(501)},
         {vrule(72, 497.9, 504.1), vrule(540, 497.9, 504.1)},
         std::vector<double>{497.9, 501, 504.1},
         HlineMode::Framed},
        {"two rules framed",
         {hrule(651), hrule(300)},
         {vrule(72, 300, 651), vrule(300, 300, 651), vrule(540, 300, 651)},
         std::vector<double>{300, 651},
         HlineMode::Framed},
        {"four rules, verticals inside: a grid",
         {hrule(700), hrule(600), hrule(500), hrule(400)},
         {vrule(100, 400, 700), vrule(400, 400, 700)},
         std::nullopt},
        {"four rules, verticals at the widened ends",
         {hrule(700), hrule(600), hrule(500), hrule(400)},
         {vrule(lo, 400, 700), vrule(hi, 400, 700)},
         std::nullopt},
        {"four rules, one vertical inside",
         {hrule(700), hrule(600), hrule(500), hrule(400)},
         {vrule(300, 400, 700), vrule(hi + 0.1, 400, 700)},
         std::vector<double>{400, 500, 600, 700}},
        {"four rules, verticals far right",
         {hrule(700), hrule(600), hrule(500), hrule(400)},
         {vrule(hi + 0.1, 400, 700), vrule(700, 400, 700)},
         std::vector<double>{400, 500, 600, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HlineRows> rows = hline_rows(c.horizontal, c.vertical);
        // Ends the test on a mismatch, so after this line both are empty or both can be read.
        ASSERT_EQ(rows.has_value(), c.edges.has_value());
        if (!rows)
            continue;
        EXPECT_EQ(rows->edges, *c.edges);
        EXPECT_EQ(rows->mode, c.mode);
    }
}

}  // namespace hline_rows_test
}  // namespace zarn::pdf

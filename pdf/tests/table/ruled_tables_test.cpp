/*
 * Exercises ruled-table detection from its parts up to the whole: the union-find helpers, then
 * tables found from drawn paths, then the crossing and joining steps beneath them. Tests of whole
 * pages build path items and pass them through one of the two detect helpers, which differ in
 * whether a warning is allowed. The crossing steps are also compared with plain scans over all
 * pairs, on random rules that include NaN and infinite values. Coordinates are mostly multiples of
 * 3, the step that rules are snapped to, so expected values can be read straight from the input.
 */
#include "pdf/src/table/ruled_tables.h"

#include "pdf/src/table/ruled_crossings.h"
#include "pdf/src/table/ruling_lines.h"
#include "pdf/src/table/union_find.h"
#include "pdf/src/text/numeric.h"
#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace ruled_tables_test {

using testing::grid_items;
using testing::line_item;
using testing::rect_item;
using testing::RecordingSink;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
// The bottom edge lies at 1, not 0, so a distance measured from zero instead of from the box shows
// up in the continuation test: a table bottom at 36 is 35 above the page edge, not 36.
const TableBox page{0, 1, 612, 792};

// The position across the rule comes first and its extent after it, so h(60, 0, 90) runs along y
// 60 from x 0 to 90, while v(30, 0, 90) stands at x 30 from y 0 to 90.
RulingLine h(double y, double x0, double x1) { return RulingLine{y, x0, x1, false}; }
RulingLine v(double x, double y0, double y1) { return RulingLine{x, y0, y1, true}; }

// Stroked but not filled, so a box large enough gives its four sides as rules and never counts as
// a shaded cell.
PathItem box(double x, double y, double width, double height) { return rect_item(x, y, width, height, true, false); }

std::vector<PdfTable> detect(const std::vector<PathItem>& items, RecordingSink& sink) {
    return detect_ruled_tables(items, page, sink);
}

// Also asserts that detection was silent, so each test that goes through this overload checks for
// missing warnings as well. A test that expects a warning has to pass its own sink.
std::vector<PdfTable> detect(const std::vector<PathItem>& items) {
    RecordingSink sink;
    auto tables = detect(items, sink);
    EXPECT_TRUE(sink.records.empty());
    return tables;
}

// Asks for warnings of the ReadingOrder kind, so the limit messages below are expected to be
// reported under that kind.
std::vector<std::string> messages(const RecordingSink& sink) {
    return testing::warning_messages(sink, PdfWarningKind::ReadingOrder);
}

// Boxes of 12 x 12, 30 apart, ten to a row.
std::vector<PathItem> boxes(int count) {
    // The gap between neighbours is 30 - 12 = 18, well over the 6 that merging bridges and the 3
    // that a crossing reaches, so each box stays a table of its own.
    std::vector<PathItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(box(30.0 * (i % 10), 30.0 * (i / 10), 12, 12));
    return items;
}

// Compares the raw parent arrays, because both the halving and the direction of a union show
// there. Finding 4 first points 4 at its grandparent 2, then 2 at its grandparent 0; node 3 is
// stepped over and keeps parent 2. In the last union, 3 has root 1 and comes first, so root 0 is
// hung under 1 although 0 is the smaller index.
TEST(UnionFind, HalvesPathsAndHangsTheSecondRootUnderTheFirst) {
    std::vector<std::size_t> parent = {0, 0, 1, 2, 3};
    EXPECT_EQ(find_root(parent, 4), 0u);
    EXPECT_EQ(parent, (std::vector<std::size_t>{0, 0, 0, 2, 2}));

    parent = {0, 1, 2, 3};
    union_find_union(parent, 2, 3);
    union_find_union(parent, 1, 3);
    EXPECT_EQ(parent, (std::vector<std::size_t>{0, 1, 1, 2}));
    union_find_union(parent, 3, 0);
    EXPECT_EQ(parent, (std::vector<std::size_t>{1, 1, 1, 1}));
}

TEST(DetectRuledTables, MakesOneCellOfAFramedBox) {
    std::vector<PdfTable> tables = detect({box(99, 300, 201, 99)});
    ASSERT_EQ(tables.size(), 1u);
    PdfTable expected = testing::table_of({testing::table_row({testing::table_cell(99, 300, 300, 399)})});
    expected.column_boundaries = {99, 300};
    EXPECT_EQ(tables[0], expected);
}

TEST(DetectRuledTables, FindsNothingWithoutCrossingRules) {
    const std::vector<std::vector<PathItem>> pages = {
        {},
        {line_item(0, 0, 300, 0), line_item(0, 30, 300, 30), line_item(0, 60, 300, 60)},
        {line_item(0, 0, 0, 300), line_item(30, 0, 30, 300)},
        {line_item(0, 0, 300, 0), line_item(150, 30, 150, 300)},  // the vertical stops 30 short
        {rect_item(0, 0, 100, 50, false, false)},
    };
    // The index in the trace is the only label these pages have, so adding a page in the middle
    // renumbers the ones after it.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(detect(pages[i]).empty());
    }
}

TEST(DetectRuledTables, GroupsCrossingsJoinedByRules) {
    struct Case {
        std::string name;
        std::vector<PathItem> items;
        std::vector<std::vector<double>> column_boundaries;  // per table
    };
    const std::vector<Case> cases = {
        {"two separate boxes", {box(0, 0, 60, 60), box(120, 0, 60, 60)}, {{0, 60}, {120, 180}}},
        {"a rule across the gap joins them",
         {box(0, 0, 60, 60), box(120, 0, 60, 60), line_item(0, 60, 180, 60)},
         {{0, 60, 120, 180}}},
        {"boundaries 3 apart collapse",
         {line_item(0, 0, 63, 0), line_item(0, 60, 63, 60), line_item(0, 0, 0, 60), line_item(60, 0, 60, 60),
          line_item(63, 0, 63, 60)},
         {{0, 60}}},
        {"boundaries 6 apart stay",
         {line_item(0, 0, 66, 0), line_item(0, 60, 66, 60), line_item(0, 0, 0, 60), line_item(60, 0, 60, 60),
          line_item(66, 0, 66, 60)},
         {{0, 60, 66}}},
        {"tables in page order, not drawing order", {box(300, 600, 60, 60), box(0, 0, 60, 60)}, {{0, 60}, {300, 360}}},
    };
    // Each table is reduced to its column boundaries, so the nested vectors check the number of
    // tables, their order and their columns together. In the bridged case the rule along y 60
    // touches the tops of both boxes and turns two groups of crossings into one table with
    // boundaries 0, 60, 120 and 180.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> got;
        for (const PdfTable& table : detect(c.items)) {
            EXPECT_EQ(table.kind, PdfTableKind::Ruled);
            EXPECT_EQ(table.num_columns, table.column_boundaries.size() - 1);
            got.push_back(table.column_boundaries);
        }
        EXPECT_EQ(got, c.column_boundaries);
    }
}

TEST(DetectRuledTables, SetsContinuationFlagsNearThePageEdges) {
    struct Case {
        double bottom, top;
        bool from_previous, to_next;
    };
    // The page box runs from y 1 to 792.
    const Case cases[] = {{300, 762, true, false}, {300, 756, false, false}, {21, 300, false, true},
                          {36, 300, false, true} /* 35 above */, {39, 300, false, false}};
    // The cases bracket the limits on both sides. A top at 762 is 30 below the page top and sets
    // the flag, one at 756 is 36 below and does not; a bottom at 36 is 35 above the page bottom
    // and sets it, one at 39 is 38 above and does not. All edges are multiples of 3, so snapping
    // does not move them across a limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bottom << ".." << c.top);
        std::vector<PdfTable> tables = detect({box(0, c.bottom, 60, c.top - c.bottom)});
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].may_continue_from_previous, c.from_previous);
        EXPECT_EQ(tables[0].may_continue_to_next, c.to_next);
    }
}

TEST(DetectRuledTables, StopsAtTheLineLimit) {
    // 9,996 short rules that cross nothing and one box make the first
    // 10,000; 500 more boxes after them are cut off.
    std::vector<PathItem> items(9996, line_item(1000, 780, 1010, 780));
    items.push_back(box(0, 600, 60, 60));
    for (const PathItem& more : boxes(500))
        items.push_back(more);
    RecordingSink sink;
    std::vector<PdfTable> tables = detect(items, sink);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].bbox, (TableBox{0, 600, 60, 660}));
    // The message gives the count before the cut: 9,996 + 4 + 500 x 4 = 12,000.
    EXPECT_EQ(messages(sink),
              std::vector<std::string>{"table detection: 12000 line segments exceeds limit of 10000, truncating"});
}

TEST(DetectRuledTables, StopsAtFiftyTables) {
    RecordingSink sink;
    EXPECT_EQ(detect(boxes(60), sink).size(), 50u);
    EXPECT_EQ(messages(sink),
              std::vector<std::string>{"table detection: 50 tables per page limit reached, skipping remaining"});
    // Exactly 50 is still within the limit, and the overload without a sink checks that no warning
    // is given for it.
    EXPECT_EQ(detect(boxes(50)).size(), 50u);
}

// A ruled grid of `columns` x `rows` cells 6 units square from (x, 0).
std::vector<PathItem> grid_at(double x, int columns, int rows) {
    std::vector<double> xs, ys;
    for (int i = 0; i <= columns; ++i) xs.push_back(x + 6.0 * i);
    for (int i = 0; i <= rows; ++i) ys.push_back(6.0 * i);
    return grid_items(xs, ys);
}

TEST(DetectRuledTables, StopsWhenTheCellTotalPassesTheLimit) {
    // Each grid holds 100 x 200 = 20,000 cells. Two make 40,000 and fit, the third would bring the
    // total to 60,000 and is left out whole. The corners number 101 x 201 = 20,301 per grid,
    // 60,903 in all, so the cap of 100,000 crossings does not interfere.
    std::vector<PathItem> items;
    for (double x : {0.0, 699.0, 1401.0})
        for (const PathItem& item : grid_at(x, 100, 200))
            items.push_back(item);
    RecordingSink sink;
    std::vector<PdfTable> tables = detect(items, sink);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].bbox.x0, 0);
    EXPECT_EQ(tables[1].bbox.x0, 699);
    EXPECT_EQ(tables[1].rows.size(), 200u);
    EXPECT_EQ(messages(sink), std::vector<std::string>{
                                  "table detection: total cell count 60000 exceeds limit of 50000, skipping remaining tables"});
}

TEST(DetectRuledTables, SkipsOversizedGridsQuietly) {
    struct Case {
        int columns, rows;
        std::size_t tables;
    };
    // 1,000 rows and 500 columns are the largest sizes kept. One more of either drops the grid,
    // with no warning, since detect here demands an empty sink. The widest grid ends at 501 x 6 =
    // 3,006, clear of the box at 3,099.
    const Case cases[] = {{1, 1000, 2}, {1, 1001, 1}, {500, 1, 2}, {501, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows);
        // The large grid comes first in page order; the box after it is
        // still found.
        std::vector<PathItem> items = grid_at(0, c.columns, c.rows);
        items.push_back(box(3099, 0, 60, 60));
        std::vector<PdfTable> tables = detect(items);
        ASSERT_EQ(tables.size(), c.tables);
        EXPECT_EQ(tables.back().bbox.x0, 3099);
    }
}

TEST(DetectRuledTables, GivesTheSameTablesWhateverTheDrawingOrder) {
    std::mt19937 random(30107);
    std::vector<PathItem> items = boxes(60);
    for (const PathItem& item : grid_at(400, 5, 4))
        items.push_back(item);
    items.push_back(line_item(0, 12, 42, 12));  // joins the first two boxes
    RecordingSink first_sink;
    const std::vector<PdfTable> first = detect(items, first_sink);
    // The rule joins two of the 60 boxes and the grid adds a table, so there are 60 candidates for
    // 50 places. Shuffled input gives equal results only if the candidates are put in page order
    // before the cap cuts them.
    ASSERT_EQ(first.size(), 50u);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(items.begin(), items.end(), random);
        RecordingSink sink;
        EXPECT_EQ(detect(items, sink), first);
        EXPECT_EQ(sink.records.size(), 1u);
    }
}

TEST(FindCrossings, UsesInclusiveReachOfThree) {
    struct Case {
        std::string name;
        RulingLine horizontal, vertical;
        bool crosses;
    };
    // Both axes are covered, since a crossing needs the vertical to reach the horizontal's y and
    // the horizontal to reach the vertical's x. The reach is inclusive: a vertical ending at 57
    // meets y 60 because 57 + 3 = 60.
    const std::vector<Case> cases = {
        {"vertical ends 3 below", h(60, 0, 90), v(30, 0, 57), true},
        {"vertical ends 6 below", h(60, 0, 90), v(30, 0, 54), false},
        {"vertical starts 3 above", h(60, 0, 90), v(30, 63, 90), true},
        {"vertical starts just over 3 above", h(60, 0, 90), v(30, 63.01, 90), false},
        {"horizontal starts 3 right", h(60, 33, 90), v(30, 0, 90), true},
        {"horizontal starts just over 3 right", h(60, 33.01, 90), v(30, 0, 90), false},
        {"horizontal ends 3 left", h(60, 0, 27), v(30, 0, 90), true},
        {"NaN vertical", h(60, 0, 90), v(nan, 0, 90), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_crossings(std::vector{c.horizontal}, std::vector{c.vertical}).size(), c.crosses ? 1u : 0u);
    }
}

// Every horizontal rule tried against every vertical one.
std::vector<IntersectionPoint> plain_crossings(const std::vector<RulingLine>& horizontal,
                                               const std::vector<RulingLine>& vertical) {
    // The order of the points is part of what is compared: verticals as given and, for each,
    // horizontals by rising position, with equal positions kept in input order. total_less is used
    // because plain < is not a valid sort order once NaN is present.
    std::vector<RulingLine> sorted = horizontal;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RulingLine& a, const RulingLine& b) { return total_less(a.position, b.position); });
    std::vector<IntersectionPoint> points;
    for (const RulingLine& v : vertical)
        for (const RulingLine& h : sorted)
            if (h.position >= v.start - 3.0 && h.position <= v.end + 3.0 && h.start - 3.0 <= v.position &&
                v.position <= h.end + 3.0) {
                points.push_back({v.position, h.position});
                // Checked right after the push, so the result holds exactly the capped number and
                // the scan stops in the middle of a vertical's crossings.
                if (points.size() == max_intersection_points)
                    return points;
            }
    return points;
}

double snap(double value) { return std::round(value / 3.0) * 3.0; }

// Neighbours along rows, then columns, joined when a scan of the rules finds
// one between them.
void plain_join(const std::vector<IntersectionPoint>& points, const std::vector<RulingLine>& horizontal,
                const std::vector<RulingLine>& vertical, std::vector<std::size_t>& parent) {
    for (bool rows : {true, false}) {
        auto across = [&](std::size_t i) { return rows ? points[i].y : points[i].x; };
        auto along = [&](std::size_t i) { return rows ? points[i].x : points[i].y; };
        std::vector<std::size_t> order(points.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Sorting by the snapped coordinate across the row, then along it, makes each point's
        // neighbour the next entry. Points that snap alike in both keep their input order, which
        // decides the order of the unions.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (total_less(snap(across(a)), snap(across(b)))) return true;
            if (total_less(snap(across(b)), snap(across(a)))) return false;
            return total_less(snap(along(a)), snap(along(b)));
        });
        for (std::size_t n = 1; n < order.size(); ++n) {
            std::size_t i = order[n - 1], j = order[n];
            // Written as a negated < so that a NaN difference also skips the pair; two points at
            // infinity give inf - inf and are therefore never joined. Rows snapped to -0.0 and 0.0
            // differ by zero and count as one.
            if (!(std::fabs(snap(across(i)) - snap(across(j))) < DBL_EPSILON))
                continue;
            // The rule may fall short by 3 at either end: points at 0 and 60 need a rule that
            // starts by 3 and ends no earlier than 57.
            double lo = std::min(along(i), along(j)) + 3.0, hi = std::max(along(i), along(j)) - 3.0;
            for (const RulingLine& line : rows ? horizontal : vertical)
                if (std::fabs(line.position - across(i)) < 3.0 && line.start <= lo && line.end >= hi) {
                    union_find_union(parent, i, j);
                    break;
                }
        }
    }
}

// Compares total-order keys instead of using ==, under which NaN equals nothing and -0.0 equals
// 0.0. The sizes are checked first, so b can be indexed by a's positions.
bool same_points(const std::vector<IntersectionPoint>& a, const std::vector<IntersectionPoint>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (total_order_key(a[i].x) != total_order_key(b[i].x) || total_order_key(a[i].y) != total_order_key(b[i].y))
            return false;
    return true;
}

TEST(FindCrossings, AgreeWithAScanOfAllPairs) {
    std::mt19937 random(30107);
    const double values[] = {0, 3, 6, -3, 2.999, 3.001, 30, 60, 1e300, nan, -nan, inf, -inf, -0.0};
    // Two draws in three land on multiples of 3 from 0 to 57, so that crossings and shared rows
    // are common. The rest sit on or near the tolerance limits, or are NaN, infinite or huge.
    auto pick = [&]() {
        return random() % 3 ? 3.0 * double(random() % 20) : values[random() % std::size(values)] + double(random() % 3);
    };
    for (int round = 0; round < 500; ++round) {
        std::vector<RulingLine> horizontal, vertical;
        for (int i = int(random() % 15); i > 0; --i) {
            // std::min and std::max both return their first argument when either is NaN. A NaN in
            // a therefore makes both ends NaN, while a NaN in b leaves a rule of zero length at a.
            double a = pick(), b = pick();
            horizontal.push_back(h(pick(), std::min(a, b), std::max(a, b)));
        }
        for (int i = int(random() % 15); i > 0; --i) {
            double a = pick(), b = pick();
            vertical.push_back(v(pick(), std::min(a, b), std::max(a, b)));
        }
        SCOPED_TRACE(round);
        std::vector<IntersectionPoint> points = find_crossings(horizontal, vertical);
        ASSERT_TRUE(same_points(points, plain_crossings(horizontal, vertical)));

        // Joins over these points and over points anywhere.
        for (int i = int(random() % 10); i > 0; --i)
            points.push_back({pick(), pick()});
        // Even rounds join along snapped and merged rules, odd rounds along the raw ones in random
        // order, so join_crossings may not depend on sorted or snapped input.
        if (round % 2 == 0) {
            auto [merged_h, merged_v] = split_and_merge_lines([&] {
                std::vector<RulingLine> all = horizontal;
                all.insert(all.end(), vertical.begin(), vertical.end());
                snap_ruling_lines(all);
                return all;
            }());
            horizontal = merged_h;
            vertical = merged_v;
        }
        std::vector<std::size_t> indexed(points.size()), plain(points.size());
        std::iota(indexed.begin(), indexed.end(), std::size_t{0});
        std::iota(plain.begin(), plain.end(), std::size_t{0});
        join_crossings(points, horizontal, vertical, indexed);
        plain_join(points, horizontal, vertical, plain);
        // The parent arrays must match entry for entry, not just describe the same groups, so a
        // change in the order or direction of the unions fails here too.
        EXPECT_EQ(indexed, plain);
    }
}

TEST(FindCrossings, StopsAtTheHundredThousandthPoint) {
    std::vector<RulingLine> horizontal, vertical;
    // 317 is the smallest count whose square passes the cap: 316 x 316 = 99,856, while 317 x 317 =
    // 100,489.
    for (int i = 0; i < 317; ++i) {
        horizontal.push_back(h(6.0 * i, 0, 6.0 * 316));
        vertical.push_back(v(6.0 * i, 0, 6.0 * 316));
    }
    std::vector<IntersectionPoint> points = find_crossings(horizontal, vertical);
    ASSERT_EQ(points.size(), 100000u);
    EXPECT_TRUE(same_points(points, plain_crossings(horizontal, vertical)));
    // 315 vertical rules give 317 crossings each (99,855); the 100,000th is
    // the 145th crossing of the next one.
    EXPECT_EQ(points.back(), (IntersectionPoint{6.0 * 315, 6.0 * 144}));
}

}  // namespace ruled_tables_test
}  // namespace zarn::pdf

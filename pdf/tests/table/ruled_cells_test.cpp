/*
 * Checks the building of table cells from a grid of boundaries and the drawn rules, and the
 * segment index that tells whether a rule runs near a given stretch. The index tests pin its
 * tolerance of three units and then compare it with a plain scan over ordinary and extreme values.
 * The cell tests index horizontal and vertical rules separately and hand both to build_ruled_cells
 * with the grid. Cells join where a rule between them is missing, and unruled ones are dropped.
 * Grid boundaries ascend, while rows come out top first.
 */
#include "pdf/src/table/ruled_cells.h"

#include "pdf/src/table/segment_index.h"
#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {

// GoogleTest finds this by the argument's namespace, so it has to stay in zarn::pdf beside the
// cell type. A failed comparison then shows boxes and spans.
inline void PrintTo(const PdfTableCell& cell, std::ostream* out) {
    *out << "(" << cell.bbox.x0 << " " << cell.bbox.y0 << " " << cell.bbox.x1 << " " << cell.bbox.y1 << " span "
         << cell.col_span << "x" << cell.row_span << ")";
}

namespace ruled_cells_test {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The coordinate across the rule comes first in both helpers: y for h, x for v. The last field
// marks a vertical rule.
RulingLine h(double y, double x0, double x1) { return RulingLine{y, x0, x1, false}; }
RulingLine v(double x, double y0, double y1) { return RulingLine{x, y0, y1, true}; }

PdfTableCell cell(double x0, double y0, double x1, double y1, std::uint64_t col_span = 1,
                  std::uint64_t row_span = 1) {
    PdfTableCell out = testing::table_cell(x0, y0, x1, y1);
    out.col_span = col_span;
    out.row_span = row_span;
    return out;
}

// Horizontal and vertical rules go into separate indexes, as one index compares positions along a
// single axis.
std::vector<std::vector<PdfTableCell>> cells_of(const RuledGrid& grid, const std::vector<RulingLine>& horizontal,
                                                const std::vector<RulingLine>& vertical) {
    std::vector<std::vector<PdfTableCell>> out;
    for (const PdfTableRow& row : build_ruled_cells(grid, build_segment_index(horizontal), build_segment_index(vertical))) {
        EXPECT_FALSE(row.is_header);
        out.push_back(row.cells);
    }
    return out;
}

struct OverlapCase {
    std::string name;
    std::vector<RulingLine> lines;
    // coordinate is measured across the rule and lo to hi along it.
    double coordinate, lo, hi;
    bool overlaps;
};

TEST(SegmentIndex, FindsRulesWithinThreeUnitsReachingTheRange) {
    const std::vector<RulingLine> rule = {h(300, 100, 200)};
    // Across the rule the distance must be below 3, so 303 misses a rule at 300. Along it exactly
    // 3 still counts, so a range starting at 203 meets a rule ending at 200. Comparisons with NaN
    // are false, and infinity minus infinity is NaN, so an infinite position is not near even
    // itself, whereas 1e300 minus 1e300 is 0.
    const std::vector<OverlapCase> cases = {
        {"on the rule", rule, 300, 100, 200, true},
        {"position just under 3 away", rule, 302.99, 100, 200, true},
        {"position 3 above", rule, 303, 100, 200, false},
        {"position 3 below", rule, 297, 100, 200, false},
        {"range starts 3 past the end", rule, 300, 203, 250, true},
        {"range starts beyond that", rule, 300, 203.01, 250, false},
        {"range ends 3 before the start", rule, 300, 0, 97, true},
        {"range ends before that", rule, 300, 0, 96.99, false},
        {"no rules", {}, 300, 100, 200, false},
        {"NaN coordinate", rule, nan, 100, 200, false},
        {"NaN range", rule, 300, nan, nan, false},
        {"second rule of a bucket", {h(300, 0, 10), h(301, 100, 200)}, 300, 150, 160, true},
        {"neighbouring bucket", {h(304.4, 100, 200)}, 302, 150, 160, true},
        {"huge positions share the last bucket", {h(1e300, 0, 10)}, 1e300, 0, 10, true},
        {"infinite position is never near", {h(inf, 0, 10)}, inf, 0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segment_overlaps(build_segment_index(c.lines), c.coordinate, c.lo, c.hi), c.overlaps);
    }
}

TEST(SegmentIndex, CrossingTestsTheMidpointOnly) {
    const SegmentIndex index = build_segment_index(std::vector<RulingLine>{h(0, 100, 200)});
    EXPECT_TRUE(segment_crosses_midpoint(index, 0, 0, 194));  // midpoint 97
    EXPECT_FALSE(segment_crosses_midpoint(index, 0, 0, 193.98));
    // The ends may come in either order, because just their average is used.
    EXPECT_TRUE(segment_crosses_midpoint(index, 0, 300, 106));  // 203
    EXPECT_FALSE(segment_crosses_midpoint(index, 0, 300, 106.02));
    // The midpoint 150 is well inside the rule, so the distance of 3 across it is what fails.
    EXPECT_FALSE(segment_crosses_midpoint(index, 3, 100, 200));
}

TEST(SegmentIndex, AgreesWithAScanOverAllRules) {
    std::mt19937 random(30130);
    // Small values differ by about 1.5 or 3 to hit the tolerance edges, and the huge, infinite and
    // NaN ones test how the index sorts positions into buckets.
    const double values[] = {0, 3, 6, -3, 1.5, -1.5, 4.5, 2.999, 3.001, 9e18, -9e18, 1e300, nan, inf, -inf};
    auto pick = [&]() { return values[random() % std::size(values)] + double(random() % 4); };
    for (int round = 0; round < 400; ++round) {
        std::vector<RulingLine> lines;
        for (int i = int(random() % 12); i > 0; --i)
            lines.push_back(h(pick(), pick(), pick()));
        const SegmentIndex index = build_segment_index(lines);
        for (int query = 0; query < 20; ++query) {
            double coordinate = pick(), lo = pick(), hi = pick();
            bool overlaps = false, crosses = false;
            // Opposite infinities add up to NaN, which makes both comparisons with the middle
            // fail, so such a query crosses nothing.
            double middle = (lo + hi) * 0.5;
            for (const RulingLine& line : lines) {
                bool near = std::fabs(line.position - coordinate) < 3.0;
                // Start and end are drawn independently and may be reversed. They are compared as
                // they stand, without swapping, and the index has to agree.
                overlaps |= near && line.start <= hi + 3.0 && line.end >= lo - 3.0;
                crosses |= near && line.start <= middle + 3.0 && line.end >= middle - 3.0;
            }
            SCOPED_TRACE(::testing::PrintToString(std::vector{coordinate, lo, hi}));
            EXPECT_EQ(segment_overlaps(index, coordinate, lo, hi), overlaps);
            EXPECT_EQ(segment_crosses_midpoint(index, coordinate, lo, hi), crosses);
        }
    }
}

struct CellsCase {
    std::string name;
    RuledGrid grid;
    std::vector<RulingLine> horizontal, vertical;
    std::vector<std::vector<PdfTableCell>> rows;
};

TEST(BuildRuledCells, SpansCellsAcrossMissingSeparators) {
    // Two columns and three rows need three and four boundaries. The name gives rows first.
    const RuledGrid grid_3x2{{0, 100, 200}, {0, 50, 100, 150}};
    const std::vector<RulingLine> all_h = {h(0, 0, 200), h(50, 0, 200), h(100, 0, 200), h(150, 0, 200)};
    const std::vector<RulingLine> all_v = {v(0, 0, 150), v(100, 0, 150), v(200, 0, 150)};
    // Listed top first, as the builder returns them: the row from 50 to 100 comes before the one
    // from 0 to 50.
    const std::vector<std::vector<PdfTableCell>> bottom_rows = {
        {cell(0, 50, 100, 100), cell(100, 50, 200, 100)}, {cell(0, 0, 100, 50), cell(100, 0, 200, 50)}};
    const RuledGrid one_column{{0, 100}, {0, 50, 100}};
    const std::vector<RulingLine> one_column_v = {v(0, 0, 100), v(100, 0, 100)};

    // A separator counts when it reaches the midpoint of the shared side within 3: for 0..100 that
    // is 50, so a stub to 47 separates and one to 46.99 does not. Whether a cell is ruled at all
    // asks for less, an overlap within 3: a rule ending at 97 still touches the cell starting at
    // 100. A cell grows to the right before it grows down, so the top cell 0..200 swallows two
    // cells below it although a vertical rule parts them, and those are not listed again.
    const std::vector<CellsCase> cases = {
        {"fully ruled", grid_3x2, all_h, all_v,
         {{cell(0, 100, 100, 150), cell(100, 100, 200, 150)}, bottom_rows[0], bottom_rows[1]}},
        {"middle rule missing in the top row", grid_3x2, all_h, {v(0, 0, 150), v(100, 0, 100), v(200, 0, 150)},
         {{cell(0, 100, 200, 150, 2)}, bottom_rows[0], bottom_rows[1]}},
        {"rule under the top row missing over column 0", grid_3x2,
         {h(0, 0, 200), h(50, 0, 200), h(100, 100, 200), h(150, 0, 200)}, all_v,
         {{cell(0, 50, 100, 150, 1, 2), cell(100, 100, 200, 150)}, {cell(100, 50, 200, 100)}, bottom_rows[1]}},
        {"a joined cell grows down past a vertical rule of the row below",
         RuledGrid{{0, 100, 200, 300}, {0, 50, 100, 150}},
         {h(0, 0, 300), h(50, 0, 300), h(100, 200, 300), h(150, 0, 300)},
         {v(0, 0, 150), v(100, 0, 100), v(200, 0, 150), v(300, 0, 150)},
         {{cell(0, 50, 200, 150, 2, 2), cell(200, 100, 300, 150)},
          {cell(200, 50, 300, 100)},
          {cell(0, 0, 100, 50), cell(100, 0, 200, 50), cell(200, 0, 300, 50)}}},
        {"a stub reaching the midpoint within 3 separates", one_column, {h(0, 0, 100), h(50, 0, 47), h(100, 0, 100)},
         one_column_v, {{cell(0, 50, 100, 100)}, {cell(0, 0, 100, 50)}}},
        {"a stub short of that does not", one_column, {h(0, 0, 100), h(50, 0, 46.99), h(100, 0, 100)}, one_column_v,
         {{cell(0, 0, 100, 100, 1, 2)}}},
        {"a rule ending 3 before a cell still rules its side", RuledGrid{{0, 100, 200}, {0, 50}}, {h(0, 0, 97)}, {},
         {{cell(0, 0, 200, 50, 2)}}},
        {"a rule ending further away does not", RuledGrid{{0, 100, 200}, {0, 50}}, {h(0, 0, 96.99)}, {},
         {{cell(0, 0, 100, 50)}}},
        {"unruled grid cells and rows are left out", RuledGrid{{0, 100}, {0, 50, 100, 150, 200}},
         {h(150, 0, 100), h(200, 0, 100)}, {}, {{cell(0, 150, 100, 200)}, {cell(0, 100, 100, 150)}}},
        {"nothing ruled", grid_3x2, {h(500, 0, 200)}, {v(500, 0, 150)}, {}},
        {"a single boundary is no grid", RuledGrid{{0}, {0, 50}}, all_h, all_v, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cells_of(c.grid, c.horizontal, c.vertical), c.rows);
    }
}

TEST(BuildRuledCells, RefusesGridsBeyondTheLimits) {
    struct Case {
        std::size_t rows, columns;
        bool built;
    };
    // The limits themselves, 1000 rows and 500 columns, are still accepted, and one more of either
    // gives no cells.
    const Case cases[] = {{1000, 1, true}, {1001, 1, false}, {1, 500, true}, {1, 501, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.columns);
        RuledGrid grid;
        // A grid of n columns has n + 1 boundaries, hence <=. A step of 6 keeps neighbouring
        // boundaries beyond the tolerance of 3, so a rule on one is not taken for a rule on the
        // next.
        for (std::size_t i = 0; i <= c.columns; ++i) grid.xs.push_back(6.0 * double(i));
        for (std::size_t i = 0; i <= c.rows; ++i) grid.ys.push_back(6.0 * double(i));
        // One rule along the bottom makes the lowest cells ruled. Without it an accepted grid
        // would also come back empty, and the check could not tell it from a refused one.
        std::vector<RulingLine> frame = {h(0, 0, grid.xs.back())};
        EXPECT_EQ(cells_of(grid, frame, {}).empty(), !c.built);
    }
}

}  // namespace ruled_cells_test
}  // namespace zarn::pdf

/*
 * Checks how merge_adjacent_tables joins ruled pieces of one table and what it leaves apart.
 * Tables are put in order, top first, and two pieces are joined when they are of a kind, touch,
 * have column edges that agree and make a grid of bearable size. The joined table is rebuilt as a
 * plain grid from the upper piece's columns and the row edges of both. The last tests cover the
 * helpers for edges: collect_row_edges, and EdgeSet and count_with_partner against plain scans.
 */
#include "pdf/src/table/table_merge.h"

#include "pdf/src/table/edge_set.h"
#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace zarn::pdf {
namespace table_merge_test {

using testing::table_cell;
using testing::table_row;

const double nan = std::numeric_limits<double>::quiet_NaN();

// A ruled piece: one row of cells between each pair of neighbouring
// `ys` (descending), one cell between each pair of neighbouring `xs`.
PdfTable piece(std::vector<double> xs, std::vector<double> ys, PdfTableKind kind = PdfTableKind::Ruled) {
    // `xs` needs at least one value and `ys` has to descend: the box takes its top from the first
    // y and its bottom from the last, and the column count would wrap round for an empty `xs`.
    PdfTable table;
    table.kind = kind;
    table.column_boundaries = xs;
    table.num_columns = xs.size() - 1;
    table.bbox = TableBox{xs.front(), ys.back(), xs.back(), ys.front()};
    for (std::size_t r = 0; r + 1 < ys.size(); ++r) {
        PdfTableRow row;
        for (std::size_t c = 0; c + 1 < xs.size(); ++c)
            row.cells.push_back(table_cell(xs[c], ys[r + 1], xs[c + 1], ys[r]));
        table.rows.push_back(row);
    }
    return table;
}

// Gives the row edges from top to bottom, one more than there are rows. Each row is read through
// its first cell, so a row without cells must not be passed.
std::vector<double> row_tops(const PdfTable& table) {
    std::vector<double> tops;
    for (const PdfTableRow& row : table.rows)
        tops.push_back(row.cells.front().bbox.y1);
    if (!table.rows.empty())
        tops.push_back(table.rows.back().cells.front().bbox.y0);
    return tops;
}

TEST(MergeAdjacentTables, LeavesShortListsAlone) {
    std::vector<PdfTable> none;
    merge_adjacent_tables(none);
    EXPECT_TRUE(none.empty());

    // Not even put in order: a reversed box stays as it was.
    PdfTable odd = piece({250, 50}, {400, 500});
    // This box has its left edge at 250 and its right at 50, its bottom at 500 and its top at 400.
    // A list of one has nothing to merge, so not even this may be touched.
    std::vector<PdfTable> one = {odd};
    merge_adjacent_tables(one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], odd);
}

// A NaN top sorts before every real one. tie_a and tie_b share their top, 400, and their left
// edge, 500, so they keep the order in which they were listed.
TEST(MergeAdjacentTables, SortsTablesThatDoNotMergeTopFirstThenLeftFirst) {
    PdfTable low = piece({0, 10, 20}, {100, 90});
    PdfTable high_right = piece({300, 310}, {700, 690});
    PdfTable high_left = piece({100, 110}, {700, 690});
    PdfTable tie_a = piece({500, 510}, {400, 390});
    PdfTable tie_b = piece({500, 510, 520}, {400, 380});
    PdfTable text = piece({0, 50}, {800, 700}, PdfTableKind::TextAlignment);
    PdfTable nan_top = piece({0, 60}, {nan, 700});
    std::vector<PdfTable> tables = {low, high_right, tie_a, high_left, nan_top, tie_b, text};
    merge_adjacent_tables(tables);
    // Told apart by their column edges (a NaN box never compares equal).
    std::vector<std::vector<double>> order;
    for (const PdfTable& table : tables)
        order.push_back(table.column_boundaries);
    EXPECT_EQ(order, (std::vector<std::vector<double>>{nan_top.column_boundaries, text.column_boundaries,
                                                       high_left.column_boundaries, high_right.column_boundaries,
                                                       tie_a.column_boundaries, tie_b.column_boundaries,
                                                       low.column_boundaries}));
}

TEST(MergeAdjacentTables, JoinsStackedPiecesWhoseColumnsAgree) {
    struct Case {
        const char* name;
        double lower_top;  // the upper piece's bottom is at 400
        std::vector<double> edges;
    };
    // A lower top within 3 of the seam at 400 folds into it, and 397 is just near enough. At 395
    // or 405 both edges stay, which leaves a row 5 high between them.
    const Case cases[] = {
        {"gap 2: the seam is the upper piece's edge", 398, {500, 450, 400, 350}},
        {"gap 3: still one edge", 397, {500, 450, 400, 350}},
        {"gap 5: a sliver row at the seam", 395, {500, 450, 400, 395, 350}},
        {"overlapping by 5", 405, {500, 450, 405, 400, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable upper = piece({50, 150, 250}, {500, 450, 400});
        PdfTable lower = piece({52, 149, 251}, {c.lower_top, 350});
        // The lower piece is listed first, so the upper one's columns win by position on the page,
        // not in the list.
        std::vector<PdfTable> tables = {lower, upper};
        merge_adjacent_tables(tables);
        ASSERT_EQ(tables.size(), 1u);
        const PdfTable& merged = tables[0];
        EXPECT_EQ(merged.kind, PdfTableKind::Ruled);
        EXPECT_EQ(merged.column_boundaries, (std::vector<double>{50, 150, 250}));
        EXPECT_EQ(merged.num_columns, 2u);
        // The box follows the grid, not the union of the pieces: the lower piece reaches x = 251,
        // but the last column edge kept is 250.
        EXPECT_EQ(merged.bbox, (TableBox{50, 350, 250, 500}));
        EXPECT_EQ(row_tops(merged), c.edges);
        for (const PdfTableRow& row : merged.rows) {
            ASSERT_EQ(row.cells.size(), 2u);
            EXPECT_EQ(row.cells[0].bbox.x0, 50);
            EXPECT_EQ(row.cells[1].bbox.x1, 250);
        }
    }
}

// A ruled table of one cell filling `box`, with column edges 0 and 100
// whatever its box, so that only the boxes decide.
PdfTable boxed(TableBox box) {
    PdfTable table;
    table.bbox = box;
    table.column_boundaries = {0, 100};
    table.num_columns = 1;
    table.rows = {table_row({table_cell(box.x0, box.y0, box.x1, box.y1)})};
    return table;
}

// Takes the list by value, so the merge works on a copy. A pair gives 1 when joined and 2 when
// not.
std::size_t count_after_merge(std::vector<PdfTable> tables) {
    merge_adjacent_tables(tables);
    return tables.size();
}

TEST(MergeAdjacentTables, JoinsOnlyPiecesThatTouchWithinSix) {
    const TableBox a{0, 400, 100, 500};
    struct Case {
        const char* name;
        TableBox b;
        bool merged;
    };
    // The gap has to be strictly under 6 in both directions, so stacked pieces also need x ranges
    // less than 6 apart, and pieces side by side need the same of their y ranges. The corner case
    // passes with a gap of 3 each way. Comparisons with NaN are false, so a NaN edge joins
    // nothing.
    const Case cases[] = {
        {"stacked, gap 5.99", {0, 300, 100, 394.01}, true},
        {"stacked, gap exactly 6", {0, 300, 100, 394}, false},
        {"stacked above, gap 5.99", {0, 505.99, 100, 600}, true},
        {"stacked above, gap exactly 6", {0, 506, 100, 600}, false},
        {"stacked, x ranges 5.99 apart", {-105.99, 300, -5.99, 400}, true},
        {"stacked, x ranges 6 apart", {-106, 300, -6, 400}, false},
        {"side by side, gap 5.99", {105.99, 400, 205.99, 500}, true},
        {"side by side, gap exactly 6", {106, 400, 206, 500}, false},
        {"side by side on the left, gap exactly 6", {-106, 400, -6, 500}, false},
        {"side by side, y ranges 6 apart", {100, 294, 200, 394}, false},
        {"corner to corner within 6", {103, 300, 200, 397}, true},
        {"far apart", {300, 0, 400, 100}, false},
        {"NaN box", {0, 300, 100, nan}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count_after_merge({boxed(a), boxed(c.b)}), c.merged ? 1u : 2u);
    }
}

TEST(MergeAdjacentTables, JoinsOnlyPiecesWhoseColumnEdgesAgree) {
    struct Case {
        const char* name;
        std::vector<double> upper;
        std::vector<double> lower;
        bool merged;
    };
    // Edges are partners when strictly less than 3 apart, and at least half of the counted list
    // must have one. With 0, 50, 100, 150 against 0, 50, 120, 170 two of four do. The counted list
    // matters: 0, 1, 2 all lie near the 0 of 0, 500, 600, which is three of three, but the other
    // way round just the 0 has a partner, one of three.
    const Case cases[] = {
        {"partners 2.99 apart", {0, 100}, {2.99, 102.99}, true},
        {"partners exactly 3 apart", {0, 100}, {3, 103}, false},
        {"half the shorter list is enough", {0, 50, 100, 150}, {0, 50, 120, 170}, true},
        {"less than half is not", {0, 50, 100, 150}, {0, 60, 120, 170}, false},
        {"the shorter list is counted", {0, 100}, {0, 10, 20, 30, 40, 50, 60, 200}, true},
        {"equal lengths: the upper piece's list is counted", {0, 1, 2}, {0, 500, 600}, true},
        {"equal lengths, the other way round", {0, 500, 600}, {0, 1, 2}, false},
        {"NaN edges have no partner", {nan, 100}, {nan, 200}, false},
        {"no edges", {}, {0, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes meet at y = 400 and cover the same x range, so they always touch and the
        // column edges alone decide.
        PdfTable upper = boxed({0, 400, 200, 500});
        upper.column_boundaries = c.upper;
        PdfTable lower = boxed({0, 300, 200, 400});
        lower.column_boundaries = c.lower;
        // Listed bottom first: the merge puts the upper piece first itself.
        EXPECT_EQ(count_after_merge({lower, upper}), c.merged ? 1u : 2u);
    }
    // Box and column edges would allow the join here; the kind is the one thing that differs.
    PdfTable other_kind = boxed({0, 300, 100, 400});
    other_kind.kind = PdfTableKind::HorizontalRules;
    EXPECT_EQ(count_after_merge({boxed({0, 400, 100, 500}), other_kind}), 2u);
}

TEST(MergeAdjacentTables, BuildsAFullGridOfPlainCellsAndOrsTheFlags) {
    // The upper piece has a spanning cell and a row with a cell missing.
    PdfTable upper = piece({0, 100, 200}, {500, 450, 400});
    // The merge keeps nothing of what a cell held: text, spans and the header mark are gone
    // afterwards. Whatever fills cells or marks headers therefore has to come after it.
    upper.rows[0].cells = {table_cell(0, 450, 200, 500, "spans")};
    upper.rows[0].cells[0].col_span = 2;
    upper.rows[0].is_header = true;
    upper.may_continue_from_previous = true;
    PdfTable lower = piece({0, 100, 200}, {400, 300});
    lower.may_continue_to_next = true;
    std::vector<PdfTable> tables = {upper, lower};
    merge_adjacent_tables(tables);
    ASSERT_EQ(tables.size(), 1u);
    const PdfTable& merged = tables[0];
    // Each flag is set on just one piece, the first on the upper and the second on the lower, so
    // finding both shows that neither piece overwrites the other.
    EXPECT_TRUE(merged.may_continue_from_previous);
    EXPECT_TRUE(merged.may_continue_to_next);
    ASSERT_EQ(merged.rows.size(), 3u);
    for (const PdfTableRow& row : merged.rows) {
        EXPECT_FALSE(row.is_header);
        ASSERT_EQ(row.cells.size(), 2u);
        for (const PdfTableCell& cell : row.cells) {
            EXPECT_EQ(cell.text, "");
            EXPECT_EQ(cell.col_span, 1u);
            EXPECT_EQ(cell.row_span, 1u);
        }
    }
    // The row edges 500, 450, 400 and 300 make three rows. The spanning cell from 0 to 200 is
    // split at 100, so its row has a second cell like the others.
    EXPECT_EQ(merged.rows[0].cells[1].bbox, (TableBox{100, 450, 200, 500}));
    EXPECT_EQ(merged.rows[2].cells[0].bbox, (TableBox{0, 300, 100, 400}));
}

TEST(MergeAdjacentTables, JoinsEveryPieceOfAStackAndKeepsOthersInOrder) {
    PdfTable top = piece({0, 100, 200}, {700, 600});
    PdfTable middle = piece({0, 100, 200}, {600, 500});
    // This piece is 100 below the top one and can join only through the middle one, so a joined
    // table has to be tried again against those that remain.
    PdfTable bottom = piece({1, 101, 201}, {500, 400});
    PdfTable apart = piece({400, 500}, {650, 550});
    PdfTable text = piece({0, 100, 200}, {400, 300}, PdfTableKind::TextAlignment);
    std::vector<PdfTable> tables = {bottom, text, apart, top, middle};
    merge_adjacent_tables(tables);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(row_tops(tables[0]), (std::vector<double>{700, 600, 500, 400}));
    // The joined stack has its top at 700, so this table at 650 comes next and the text table at
    // 400 last. That one touches the stack's foot and has the same columns; its kind alone keeps
    // it out.
    EXPECT_EQ(tables[1], apart);
    EXPECT_EQ(tables[2], text);
}

TEST(MergeAdjacentTables, LeavesPairsWhoseGridWouldBeTooLarge) {
    // Counts down from `from`, as `piece` wants its row edges; `ascending` turns the list round
    // for the columns.
    auto spaced = [](double from, std::size_t count, double step) {
        std::vector<double> values;
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(from - step * double(i));
        return values;
    };
    auto ascending = [](std::vector<double> values) {
        std::reverse(values.begin(), values.end());
        return values;
    };
    struct Case {
        const char* name;
        std::size_t upper_row_edges, lower_row_edges, column_edges;
        bool merged;
    };
    // The largest grid allowed has 1,001 row edges and 501 column edges. In each direction the
    // first case sits on the limit and the second goes one past it.
    const Case cases[] = {
        // The seam edge is shared, so the grid has the sum less one.
        {"1,001 row edges", 501, 501, 3, true},
        {"1,002 row edges", 501, 502, 3, false},
        {"501 column edges", 2, 2, 501, true},
        {"502 column edges", 2, 2, 502, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A step of 5 is wider than the 3 within which row edges fold together, so the seam is the
        // only edge that the two pieces share.
        std::vector<double> xs = ascending(spaced(5 * double(c.column_edges), c.column_edges, 5));
        double seam = 10000;
        PdfTable upper = piece(xs, spaced(seam + 5 * double(c.upper_row_edges - 1), c.upper_row_edges, 5));
        PdfTable lower = piece(xs, spaced(seam, c.lower_row_edges, 5));
        std::vector<PdfTable> tables = {upper, lower};
        merge_adjacent_tables(tables);
        ASSERT_EQ(tables.size(), c.merged ? 1u : 2u);
        if (c.merged) {
            // The grid has one edge fewer than the two lists together, and one row fewer than it
            // has edges: 501 + 501 - 2 = 1000.
            EXPECT_EQ(tables[0].rows.size(), c.upper_row_edges + c.lower_row_edges - 2);
            EXPECT_EQ(tables[0].num_columns, c.column_edges - 1);
        }
    }
}

TEST(CollectRowEdges, AddsBottomThenTopOfEachCellUnlessWithinThree) {
    // These two are within 3 of each other and both stay: edges already present are compared with
    // new ones but not thinned out.
    std::vector<double> edges = {100, 101};
    std::vector<PdfTableRow> rows = {
        table_row({table_cell(0, 90, 10, 103.5), table_cell(10, 96.9, 20, 104)}),
        table_row({table_cell(0, nan, 10, 87), table_cell(0, nan, 10, 90)}),
    };
    collect_row_edges(rows, edges);
    // 103.5 is within 3 of 101 only; 96.9 is 3.1 from 100; NaN is always new.
    ASSERT_EQ(edges.size(), 6u);
    // New edges are added in the order met, unsorted. Exactly 3 apart counts as the same edge
    // here, unlike for column partners: 104 falls to 101 and 87 falls to 90.
    EXPECT_EQ(edges[2], 90);
    EXPECT_EQ(edges[3], 96.9);
    EXPECT_TRUE(std::isnan(edges[4]));
    EXPECT_TRUE(std::isnan(edges[5]));
}

// The rules as a plain scan of everything kept.
std::vector<double> plain_distinct(const std::vector<double>& values, double tolerance) {
    // A value is compared with those kept, not with those passed over, so order matters: 0, 3, 6
    // with tolerance 3 keeps 0 and 6. NaN is near nothing, and equal infinities differ by NaN, so
    // each of these is kept again whenever it comes.
    std::vector<double> kept;
    for (double v : values) {
        bool near = false;
        for (double k : kept)
            near = near || std::fabs(k - v) <= tolerance;
        if (!near)
            kept.push_back(v);
    }
    return kept;
}

// Counts in one direction, the entries of `values` that have a partner; several may share the same
// one. The comparison is strict, where plain_distinct includes the tolerance itself.
std::size_t plain_partners(const std::vector<double>& values, const std::vector<double>& partners, double tolerance) {
    std::size_t count = 0;
    for (double p : values) {
        bool found = false;
        for (double q : partners)
            found = found || std::fabs(p - q) < tolerance;
        count += found ? 1 : 0;
    }
    return count;
}

// Compares bit patterns because == would call two NaNs different and 0.0 and -0.0 equal. The order
// has to match as well.
bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    return true;
}

TEST(EdgeSet, MatchesAScanOfEverythingKept) {
    // The seed is fixed, so a failing round comes back with the same values on the next run.
    std::mt19937 random(30109);
    // These sit where rounding or special values could upset a search: 3.0 and the double just
    // below it part the strict from the inclusive comparison against 0, and 1e308 minus -1e308
    // overflows.
    const double specials[] = {nan, INFINITY, -INFINITY, 0.0, -0.0, 3.0, -3.0, 1e308, -1e308, 2.9999999999999996};
    auto value = [&] {
        switch (random() % 4) {
        case 0:
            return specials[random() % std::size(specials)];
        case 1:
            return double(random() % 40);  // integers: exactly 3.0 apart often
        case 2:
            // Multiples of 0.75 are exact in binary, and four steps make exactly 3.0, so the
            // boundary comes up with fractions too.
            return double(random() % 400) * 0.75;
        default:
            return std::uniform_real_distribution<double>(-100, 100)(random);
        }
    };
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        // The length may be 0, so empty lists are among the inputs, as they are for the partners
        // below.
        std::vector<double> values(random() % 60);
        for (double& v : values)
            v = value();
        EdgeSet set(3.0);
        for (double v : values)
            set.insert(v);
        EXPECT_TRUE(same_values(set.values(), plain_distinct(values, 3.0)));

        std::vector<double> partners(random() % 30);
        for (double& v : partners)
            v = value();
        // The values go in as drawn, unsorted and with duplicates, so the function cannot count on
        // sorted input.
        EXPECT_EQ(count_with_partner(values, partners, 3.0), plain_partners(values, partners, 3.0));
    }
}

}  // namespace table_merge_test
}  // namespace zarn::pdf

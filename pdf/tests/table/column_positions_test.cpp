#include "pdf/src/table/column_positions.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace zarn::pdf {
namespace column_positions_test {

using testing::box_span;

constexpr double inf = std::numeric_limits<double>::infinity();
const TableBox everywhere{-inf, -inf, inf, inf};

// Row r lies at y = 700 - 20 r. Widths differ from row to row, so right
// edges and centres do not line up by accident.
double row_y(std::size_t row) { return 700.0 - 20.0 * double(row); }
double row_width(std::size_t row) { return 20.0 + 7.0 * double(row % 4); }

// Left-aligned columns at `lefts` on rows [first, first + count).
void add_left_aligned(std::vector<PdfTextSpan>& spans, std::vector<double> lefts, std::size_t first,
                      std::size_t count) {
    for (std::size_t r = first; r < first + count; ++r)
        for (double left : lefts)
            spans.push_back(box_span(left, row_y(r), row_width(r)));
}

TEST(FindColumnPositions, TooFewSpansOrRows) {
    std::vector<PdfTextSpan> three = {box_span(72, 700), box_span(72, 680), box_span(72, 660)};
    EXPECT_TRUE(find_column_positions(three, everywhere, 1).empty());
    std::vector<PdfTextSpan> one_row = {box_span(72, 700), box_span(200, 700), box_span(300, 700), box_span(400, 700)};
    EXPECT_TRUE(find_column_positions(one_row, everywhere, 1).empty());
}

TEST(FindColumnPositions, LeftEdgesOnEnoughRows) {
    struct Case {
        std::size_t rows;
        std::optional<std::size_t> min_rows;
        std::vector<double> positions;
    };
    const Case cases[] = {
        {4, std::nullopt, {72.0, 200.0}},  // keys are the floored edges
        {3, std::nullopt, {}},
        {3, 3, {72.0, 200.0}},
        {2, 3, {}},
        {2, 2, {72.0, 200.0}},
        {2, 1, {72.0, 200.0}},  // two rows are enough when one row is asked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<PdfTextSpan> spans;
        add_left_aligned(spans, {72.3, 200.8}, 0, c.rows);
        EXPECT_EQ(find_column_positions(spans, everywhere, c.min_rows), c.positions);
    }
}

// The region's bounds are widened by one unit and inclusive; a span with
// NaN geometry is never selected, so it cannot retire a key it would cross.
TEST(FindColumnPositions, SelectsSpansInsideTheRegion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        TableBox region;
        PdfTextSpan extra;  // would cross both columns if selected
        std::vector<double> positions;
    };
    const Case cases[] = {
        {"left bound reached", {73.5, 0, 1000, 1000}, box_span(0, 1000, 0), {72.0, 200.0}},
        {"left bound missed", {73.625, 0, 1000, 1000}, box_span(0, 1000, 0), {}},
        {"right bound reached", {0, 0, 240.5, 1000}, box_span(0, 1000, 0), {72.0, 200.0}},
        {"right bound missed", {0, 0, 240.25, 1000}, box_span(0, 1000, 0), {}},
        {"bottom bound reached", {0, 641, 1000, 1000}, box_span(0, 1000, 0), {72.0, 200.0}},
        {"bottom bound missed", {0, 641.0625, 1000, 1000}, box_span(0, 1000, 0), {}},
        {"crossing span", everywhere, box_span(50, 600, 300), {}},
        {"NaN x", everywhere, box_span(nan, 600, 300), {72.0, 200.0}},
        {"NaN y", everywhere, box_span(50, nan, 300), {72.0, 200.0}},
        {"NaN width", everywhere, box_span(50, 600, nan), {72.0, 200.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows at 700 .. 640; the widest span of the right column ends at 241.5.
        std::vector<PdfTextSpan> spans;
        add_left_aligned(spans, {72.5, 200.5}, 0, 4);
        // Placed between rows 2 and 3, so the keys have 3 rows when it
        // crosses them.
        spans.insert(spans.begin(), c.extra);
        if (c.extra.y == 600)
            spans.front().y = 650;
        EXPECT_EQ(find_column_positions(spans, c.region), c.positions);
    }
}

// Rows join the latest row while the baseline lies within 0.3 of the span's
// size, at least 1.5.
TEST(FindColumnPositions, RowTolerance) {
    struct Case {
        double size;
        double drop;  // baseline of each row's second line, below its first
        std::vector<double> positions;
    };
    const Case cases[] = {
        {10, 3.0, {}},  // two rows of two lines: keys have 2 rows
        {10, 3.0625, {72.0, 200.0}},
        {2, 1.5, {}},
        {2, 1.5625, {72.0, 200.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " " << c.drop);
        std::vector<PdfTextSpan> spans;
        for (double top : {700.0, 650.0})
            for (double y : {top, top - c.drop})
                for (double x : {72.0, 200.0})
                    spans.push_back(box_span(x, y, 20.0 + (700 - y) / 8, c.size));
        EXPECT_EQ(find_column_positions(spans, everywhere), c.positions);
    }
}

// A span across the columns retires every key strictly between its edges;
// a key retired with enough rows is kept, one with fewer is lost and starts
// afresh when it comes back.
TEST(FindColumnPositions, CrossingSpanRetiresKeys) {
    struct Case {
        std::optional<std::size_t> title_after_rows;
        std::vector<double> positions;
    };
    const Case cases[] = {{std::nullopt, {72.0, 200.0}}, {4, {72.0, 200.0}}, {3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title_after_rows.value_or(0));
        std::vector<PdfTextSpan> spans;
        std::size_t title = c.title_after_rows.value_or(99);
        for (std::size_t r = 0; r < 5; ++r) {
            if (r == title) {
                spans.push_back(box_span(50, row_y(r), 300));
                continue;
            }
            add_left_aligned(spans, {72.0, 200.0}, r, 1);
        }
        EXPECT_EQ(find_column_positions(spans, everywhere), c.positions);
    }
}

// Centred columns at 100 and 300. After three rows a wide span centred
// `offset` from 100 crosses key 100; a fourth row follows. Centre keys
// within 2 of the crossing span's own centre survive it.
TEST(FindColumnPositions, CentreNearTheCrossingSpanSurvives) {
    struct Case {
        double offset;
        std::vector<double> positions;
    };
    const Case cases[] = {{0, {100.0, 300.0}}, {2, {100.0, 300.0}}, {-2, {100.0, 300.0}}, {3, {}}, {-3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        std::vector<PdfTextSpan> spans;
        const double widths[] = {20, 30, 40, 50};
        for (std::size_t r = 0; r < 5; ++r) {
            if (r == 3) {
                spans.push_back(box_span(50 + c.offset, row_y(r), 100));
                continue;
            }
            double w = widths[r == 4 ? 3 : r];
            spans.push_back(box_span(100 - w / 2, row_y(r), w));
            spans.push_back(box_span(300 - w / 2, row_y(r), w));
        }
        EXPECT_EQ(find_column_positions(spans, everywhere), c.positions);
    }
}

// Two left-aligned columns against right-aligned ones on four rows: both
// families have best support 4; left edges count one candidate more.
TEST(FindColumnPositions, ChoiceBetweenFamilies) {
    struct Case {
        std::size_t right_columns;
        std::vector<double> positions;
    };
    const Case cases[] = {
        {2, {100.0, 300.0}},
        {3, {100.0, 300.0}},  // a tie: the left family comes first
        {4, {500.0, 700.0, 900.0, 1100.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right_columns);
        std::vector<PdfTextSpan> spans;
        const double widths[] = {20, 30, 40, 50};
        for (std::size_t r = 0; r < 4; ++r) {
            spans.push_back(box_span(100, row_y(r), widths[r]));
            spans.push_back(box_span(300, row_y(r), widths[r]));
            for (std::size_t k = 0; k < c.right_columns; ++k) {
                double right = 500.0 + 200.0 * double(k);
                spans.push_back(box_span(right - widths[r], row_y(r), widths[r]));
            }
        }
        EXPECT_EQ(find_column_positions(spans, everywhere), c.positions);
    }
}

// Left keys on four rows each, one-unit spans so nothing crosses; sorted
// keys join a cluster while within 3.0 of its running mean.
TEST(FindColumnPositions, ClustersNearbyKeys) {
    struct Case {
        std::vector<double> keys;
        std::vector<double> positions;
    };
    const Case cases[] = {
        {{100, 102, 103, 110}, {(100.0 + 102.0 + 103.0) / 3, 110.0}},
        {{100, 103}, {101.5}},
        {{100, 104}, {100.0, 104.0}},
    };
    for (const Case& c : cases) {
        std::vector<PdfTextSpan> spans;
        std::size_t row = 0;
        for (double key : c.keys)
            for (std::size_t i = 0; i < 4; ++i)
                spans.push_back(box_span(key, row_y(row++), 1));
        // A far column on the first four rows.
        for (std::size_t i = 0; i < 4; ++i)
            spans.push_back(box_span(400, row_y(i), 1));
        std::vector<double> expected = c.positions;
        expected.push_back(400.0);
        EXPECT_EQ(find_column_positions(spans, everywhere), expected);
    }
}

// Edges beyond the 32-bit range saturate; the centre of a span from the
// lowest to the highest key is computed without overflow (it is -1), so
// the centre column at 0 survives it.
TEST(FindColumnPositions, ExtremeEdgesSaturate) {
    std::vector<PdfTextSpan> spans;
    const double widths[] = {20, 30, 40, 50};
    for (std::size_t r = 0; r < 6; ++r) {
        if (r == 4) {
            spans.push_back(box_span(-1e300, row_y(r), 2e300));
            continue;
        }
        double w = widths[r % 4];
        if (r != 3)
            spans.push_back(box_span(-w / 2, row_y(r), w));
        if (r < 4)
            spans.push_back(box_span(100 - w / 2, row_y(r), w));
    }
    EXPECT_EQ(find_column_positions(spans, everywhere), (std::vector<double>{0.0, 100.0}));
}

// Keys are the floors of the edges, below zero too: a left edge at -20.5
// has key -21, not the -20 that rounding toward zero gives.
TEST(FindColumnPositions, KeysAreFloors) {
    struct Case {
        double first;
        double second;
        std::vector<double> positions;
    };
    const Case cases[] = {
        {-20.5, 100.25, {-21.0, 100.0}},
        {-0.75, 50.0, {-1.0, 50.0}},
        {-0.0, 50.0, {0.0, 50.0}},
        {-64.0, 63.999, {-64.0, 63.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<PdfTextSpan> spans;
        add_left_aligned(spans, {c.first, c.second}, 0, 4);
        EXPECT_EQ(find_column_positions(spans, everywhere), c.positions);
    }
}

// Keys within a page's width are kept one slot each, keys spread wider in
// ordered maps: a lone span far to the right, below everything and on a row
// of its own, moves the keys to maps without changing a position, on random
// pages in shuffled order.
TEST(FindColumnPositions, SlotsAndMapsAgree) {
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<PdfTextSpan> spans;
        const int rows = 2 + pick(12);
        for (int r = 0; r < rows; ++r) {
            double y = 700.0 - 14.0 * r + (pick(5) == 0 ? 0.3 : 0.0);
            for (int k = 0, n = 1 + pick(6); k < n; ++k)
                spans.push_back(box_span(40.0 + 3.0 * pick(180) + (pick(4) == 0 ? 0.5 : 0.0), y, 2.0 + 3.0 * pick(30)));
        }
        std::shuffle(spans.begin(), spans.end(), random);
        const std::size_t min_rows = 2 + std::size_t(pick(3));
        std::vector<double> narrow = find_column_positions(spans, everywhere, min_rows);
        spans.push_back(box_span(1e6, 10, 0));
        EXPECT_EQ(find_column_positions(spans, everywhere, min_rows), narrow);
    }
}

}  // namespace column_positions_test
}  // namespace zarn::pdf

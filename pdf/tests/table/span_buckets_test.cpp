/*
 * Checks that text spans are filed by baseline into bands 50 units high, and that heights lead
 * back to the right bands. bucket_spans_by_y sets the base height and fills the bands with indices
 * into the span list, so its result is only usable beside that same list. band_range turns two
 * heights into a first and a last band, and bands_reached does this for the cells of a list of
 * tables. order_bands_by_baseline has to run before spans_with_baseline_within, which searches
 * what it returns.
 */
#include "pdf/src/table/span_buckets.h"

#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zarn::pdf {
namespace span_buckets_test {

using testing::box_span;
using testing::span;

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Where each span landed: its band, or -1 when it is in none.
std::vector<int> band_of_each(const SpanBuckets& buckets, std::size_t span_count) {
    // Bands count from 0, so a span that no band lists keeps a -1 that cannot be mistaken for a
    // band.
    std::vector<int> bands(span_count, -1);
    for (std::size_t b = 0; b < buckets.bands.size(); ++b)
        for (std::size_t i : buckets.bands[b])
            bands[i] = int(b);
    return bands;
}

// A span's band is its height above the lowest baseline over 50, rounded down, while the number of
// bands is the whole spread over 50, rounded up, plus one. For 0 and 120 the quotient is 2.4: the
// upper span lands in band 2, and there are 3 + 1 = 4 bands.
TEST(SpanBuckets, FilesEachBaselineIntoItsFiftyUnitBand) {
    struct Case {
        const char* name;
        std::vector<double> baselines;
        std::size_t band_count;
        double base_y;
        std::vector<int> bands;
    };
    // The number of bands stops at 100000, so a single stray baseline cannot demand an enormous
    // list. The spread of 10000000 would need 200001 bands, and that of -1e308 and 1e308 overflows
    // to infinity; in both cases the upper span goes into the last band, 99999.
    const Case cases[] = {
        {"one baseline", {300, 300, 300}, 1, 300, {0, 0, 0}},
        {"0 and 120", {120, 0}, 4, 0, {2, 0}},
        {"exactly one band apart", {0, 50}, 2, 0, {0, 1}},
        {"just under one band apart", {0, 49.999}, 2, 0, {0, 0}},
        {"far apart: capped, the top one in the last band", {0, 10000000}, 100000, 0, {0, 99999}},
        {"spread overflows", {-1e308, 1e308}, 100000, -1e308, {0, 99999}},
        {"NaN baseline goes to band 0, ignored for the range", {nan, 100, 210}, 4, 100, {0, 0, 2}},
        {"negative baselines", {-75, -20}, 3, -75, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (double y : c.baselines)
            spans.push_back(box_span(10, y));
        SpanBuckets buckets = bucket_spans_by_y(spans);
        EXPECT_EQ(buckets.bands.size(), c.band_count);
        EXPECT_EQ(buckets.base_y, c.base_y);
        EXPECT_EQ(band_of_each(buckets, spans.size()), c.bands);
    }
}

TEST(SpanBuckets, IndexesOnlySpansWithTextInIndexOrder) {
    std::vector<PdfTextSpan> spans = {span("a").at(0, 10), span("").at(0, 500), span(" ").at(0, 20),
                                      span("b").at(0, 5)};
    SpanBuckets buckets = bucket_spans_by_y(spans);
    // The empty span neither is filed nor stretches the range to 500; a
    // blank one is.
    ASSERT_EQ(buckets.bands.size(), 2u);
    EXPECT_EQ(buckets.base_y, 5);
    // The indices follow the span list, not the heights: by baseline the order would be 3, 0, 2.
    // Sorting within a band is left to order_bands_by_baseline.
    EXPECT_EQ(buckets.bands[0], (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_TRUE(buckets.bands[1].empty());
}

TEST(SpanBuckets, HasNoBandsWithoutAFiniteRange) {
    // A NaN baseline is passed over when the range is taken, but an infinite one is not: beside a
    // finite 10, one infinite baseline still leaves no bands at all. This differs from two finite
    // ends whose difference overflows, which do get bands.
    const std::vector<std::vector<PdfTextSpan>> inputs = {
        {},
        {span("").at(0, 10)},
        {box_span(0, nan), box_span(0, nan)},
        {box_span(0, 10), box_span(0, inf)},
        {box_span(0, -inf)},
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        SpanBuckets buckets = bucket_spans_by_y(inputs[i]);
        EXPECT_TRUE(buckets.bands.empty());
        EXPECT_EQ(buckets.base_y, 0.0);
    }
}

TEST(BandRange, RoundsOutwardClampsAndEmptiesReversedRanges) {
    // With a base of 100 the five bands start at 100, 150, 200, 250 and 300.
    SpanBuckets buckets;
    buckets.bands.resize(5);
    buckets.base_y = 100;
    struct Case {
        double lo, hi;
        std::size_t first, last;
        bool empty;
    };
    // The low bound is rounded down and the high one up, then both are clamped to 0 to 4. For 150
    // and 200 that gives 50 / 50 = 1 and 100 / 50 = 2. For 300 and 200 it gives 4 and 2, which is
    // reversed and so empty. The band numbers written in the empty cases are not compared.
    const Case cases[] = {
        {100, 100, 0, 0, false},
        {149, 151, 0, 2, false},     // floor 0.98 = 0, ceil 1.02 = 2
        {150, 200, 1, 2, false},     // on band edges exactly
        {0, 1e9, 0, 4, false},       // clamped both ways
        {nan, 160, 0, 2, false},     // NaN counts as 0
        {160, nan, 0, 0, true},      // 1 > 0: nothing
        {-inf, inf, 0, 4, false},
        {300, 200, 0, 0, true},      // reversed
        {1e300, 1e301, 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lo) + " " + ::testing::PrintToString(c.hi));
        BandRange range = band_range(buckets, c.lo, c.hi);
        if (c.empty) {
            // An empty range is one whose first band lies past its last, so a loop from first to
            // last does nothing. Which two numbers say so is left open.
            EXPECT_GT(range.first, range.last);
        } else {
            EXPECT_EQ(range.first, c.first);
            EXPECT_EQ(range.last, c.last);
        }
    }
    // Without bands there is no valid index to clamp to, so even an ordinary range of heights has
    // to come back empty.
    BandRange none = band_range(SpanBuckets{}, 0, 100);
    EXPECT_GT(none.first, none.last);
}


// The bands a page's tables reach run from the band of the lowest cell
// foot to that of the highest cell top; a NaN height anywhere makes it
// every band, as band_range files NaN into the lowest one.
TEST(BandsReached, SpansTheLowestFootToTheHighestTopOfAnyCell) {
    SpanBuckets buckets;
    buckets.bands.resize(10);
    buckets.base_y = 100;
    using testing::table_cell;
    using testing::table_of;
    using testing::table_row;
    struct Case {
        const char* name;
        std::vector<PdfTable> tables;
        std::size_t first, last;
        bool empty;
    };
    // Over a base of 100, the cell from 210 to 240 gives 2.2 rounded down and 2.8 rounded up, so
    // bands 2 to 3. In the two-table case the lowest foot, 110, gives band 0 and the highest top,
    // 420, gives 6.4 and so band 7.
    const Case cases[] = {
        {"one cell inside band 2", {table_of({table_row({table_cell(0, 210, 50, 240)})})}, 2, 3, false},
        {"two tables apart take the bands between",
         {table_of({table_row({table_cell(0, 110, 50, 120)})}), table_of({table_row({table_cell(0, 400, 50, 420)})})},
         0, 7, false},
        {"a lower cell in a later row counts",
         {table_of({table_row({table_cell(0, 400, 50, 420)}), table_row({table_cell(0, 260, 50, 270)}, false)})},
         3, 7, false},
        {"a NaN foot reaches every band", {table_of({table_row({table_cell(0, nan, 50, 420)})})}, 0, 9, false},
        {"a NaN top reaches every band", {table_of({table_row({table_cell(0, 400, 50, nan)})})}, 0, 9, false},
        {"an infinite top reaches the last band", {table_of({table_row({table_cell(0, 400, 50, inf)})})}, 6, 9,
         false},
        {"no cells", {table_of({})}, 0, 0, true},
        {"no tables", {}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BandRange range = bands_reached(buckets, c.tables);
        if (c.empty) {
            EXPECT_GT(range.first, range.last);
            continue;
        }
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
        // Every cell's own range lies within.
        for (const PdfTable& table : c.tables)
            for (const PdfTableRow& row : table.rows)
                for (const PdfTableCell& cell : row.cells) {
                    const BandRange own = band_range(buckets, cell.bbox.y0, cell.bbox.y1);
                    // A cell from 400 to NaN has 6 as its first band and 0 as its last. That range
                    // is empty, so there is nothing in it to be contained.
                    if (own.first <= own.last) {
                        EXPECT_GE(own.first, range.first);
                        EXPECT_LE(own.last, range.last);
                    }
                }
    }
    const BandRange unbanded =
        bands_reached(SpanBuckets{}, std::vector<PdfTable>{table_of({table_row({table_cell(0, 1, 2, 3)})})});
    EXPECT_GT(unbanded.first, unbanded.last);
}

// Ordering by baseline: the asked bands' spans lowest baseline first,
// whether they come top first or mixed, a NaN baseline left out, and a
// search by height gives the spans between its bounds, both included.
TEST(OrderBandsByBaseline, OrdersTheBandsAskedAndFindsSpansByHeight) {
    std::vector<PdfTextSpan> spans = {box_span(10, 140), box_span(20, 120), box_span(30, 100),
                                      box_span(40, 180), box_span(50, 160), box_span(60, 170),
                                      box_span(70, 260)};
    spans[5].y = std::numeric_limits<double>::quiet_NaN();
    const SpanBuckets buckets = bucket_spans_by_y(spans);
    // The finite baselines run from 100 to 260, so 160 / 50 = 3.2 rounds up to 4, plus one. The
    // span with the NaN baseline is filed in band 0, which is why the ordering has to drop it
    // there.
    ASSERT_EQ(buckets.bands.size(), 5u);
    const BaselineBands bands = order_bands_by_baseline(buckets, spans, BandRange{0, 2});
    auto indices = [](std::span<const BaselineSpan> found) {
        std::vector<std::size_t> out;
        for (const BaselineSpan& entry : found)
            out.push_back(entry.index);
        return out;
    };
    EXPECT_EQ(indices(spans_with_baseline_within(bands, 0, -inf, inf)), (std::vector<std::size_t>{2, 1, 0}));
    // Baselines 180 and 160 are listed top first, as indices 3 and 4, and come out lowest first.
    EXPECT_EQ(indices(spans_with_baseline_within(bands, 1, -inf, inf)), (std::vector<std::size_t>{4, 3}));
    EXPECT_EQ(indices(spans_with_baseline_within(bands, 0, 120, 140)), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(indices(spans_with_baseline_within(bands, 0, 101, 119)), (std::vector<std::size_t>{}));
    // A NaN bound finds nothing here, whereas band_range counts a NaN as 0.
    EXPECT_TRUE(spans_with_baseline_within(bands, 0, std::numeric_limits<double>::quiet_NaN(), 200).empty());
    // Band 3 was not asked for.
    EXPECT_TRUE(spans_with_baseline_within(bands, 3, -inf, inf).empty());
}

}  // namespace span_buckets_test
}  // namespace zarn::pdf

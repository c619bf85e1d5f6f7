/*
 * Tests the detector that builds tables from horizontal rules, stage by stage. The filter tests
 * settle which drawn paths may serve as rules. The tests of hline_table_from_rules then feed in
 * ready rules, whose heights give the rows; columns come from framing verticals, from the places
 * where the rules break, or from the alignment of the text, and a single column makes no table.
 * The last tests run from drawn lines to finished tables through detect_hline_tables. Warnings are
 * collected in a RecordingSink.
 */
#include "pdf/src/table/hline_tables.h"

#include "pdf/src/table/hline_columns.h"
#include "pdf/src/table/hline_from_rules.h"
#include "pdf/src/text/numeric.h"
#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace hline_tables_test {

using testing::box_span;
using testing::line_item;
using testing::rect_item;
using testing::RecordingSink;
using testing::span;
using testing::table_cell;
using testing::table_of;
using testing::table_row;

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const TableBox letter{0, 0, 612, 792};

RulingLine hrule(double y, double x0 = 72, double x1 = 540) { return RulingLine{y, x0, x1, false}; }
RulingLine vrule(double x, double y0, double y1) { return RulingLine{x, y0, y1, true}; }

// A table of the horizontal-rule detector with the given cells.
PdfTable hline_table(std::vector<PdfTableRow> rows, std::vector<double> boundaries) {
    // Tests compare whole tables with ==, so the kind and the column boundaries must be set as
    // well as the cells.
    PdfTable table = table_of(std::move(rows), PdfTableKind::HorizontalRules);
    table.column_boundaries = std::move(boundaries);
    return table;
}

// A path goes when it is longer than 80 % of the page width and too thick for a rule: a stroke
// over 3 wide, or a rectangle more than 3 and less than 9 high. From 9 up, a rectangle is kept
// again.
TEST(FilterRulePaths, DropsThickStrokesAndBandsAcrossThePage) {
    struct Case {
        std::string name;
        PathItem path;
        double page_width;
        bool kept;
    };
    // On a page 600 wide the 80 % limit is 480, so a length of exactly 480 stays. Direction does
    // not matter: extents of -510 by -6 act like 510 by 6. The bar 4.9 wide is longer than 80 % of
    // its page, which is 3 wide, and stays because it is under 5. A stroke of NaN width across the
    // page goes, while a rectangle with a NaN side stays.
    const Case cases[] = {
        {"4 wide across 90 %", line_item(0, 400, 540, 400, 4.0), 600, false},
        {"2 wide across 90 %", line_item(0, 400, 540, 400, 2.0), 600, true},
        {"3 wide across 90 %", line_item(0, 400, 540, 400, 3.0), 600, true},
        {"4 wide across exactly 80 %", line_item(0, 400, 480, 400, 4.0), 600, true},
        {"4 wide drawn right to left", line_item(540, 400, 0, 400, 4.0), 600, false},
        {"4 wide, short", line_item(0, 400, 100, 400, 4.0), 600, true},
        {"NaN width across the page", line_item(0, 400, 540, 400, nan), 600, false},
        {"NaN width, short", line_item(0, 400, 100, 400, nan), 600, true},
        {"thick across a page of no width", line_item(0, 400, 540, 400, 4.0), 0, true},
        {"thick across a page of NaN width", line_item(0, 400, 540, 400, 4.0), nan, true},
        {"band 6 high across 85 %", rect_item(0, 400, 510, 6, false, true), 600, false},
        {"band 6 high, negative extents", rect_item(510, 406, -510, -6, false, true), 600, false},
        {"band 10 high", rect_item(0, 400, 510, 10, false, true), 600, true},
        {"band 2 high", rect_item(0, 400, 510, 2, false, true), 600, true},
        {"band 3 high", rect_item(0, 400, 510, 3, false, true), 600, true},
        {"band 3.1 high", rect_item(0, 400, 510, 3.1, false, true), 600, false},
        {"band 9 high", rect_item(0, 400, 510, 9, false, true), 600, true},
        {"band 8.9 high", rect_item(0, 400, 510, 8.9, false, true), 600, false},
        {"band 6 high across 80 %", rect_item(0, 400, 480, 6, false, true), 600, true},
        {"bar under 5 wide", rect_item(0, 400, 4.9, 6, false, true), 3, true},
        {"NaN width band", rect_item(0, 400, nan, 6, false, true), 600, true},
        {"NaN height band", rect_item(0, 400, 510, nan, false, true), 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PathItem> paths{c.path};
        const std::vector<PathItem> kept = filter_rule_paths(paths, c.page_width);
        EXPECT_EQ(kept.size(), c.kept ? 1u : 0u);
    }
}

TEST(FilterRulePaths, KeepsTheOrderAndDropsPolygons) {
    PathItem polygon;
    polygon.shape.kind.value = core::PolygonShape{};
    // Two items go for different reasons: the polygon for its shape, the second line for being 5
    // thick and 540 long on a page of 600. Comparing the rest with paths 0 and 3 also catches a
    // swapped order.
    const std::vector<PathItem> paths{line_item(0, 700, 100, 700), polygon, line_item(0, 400, 540, 400, 5.0),
                                      rect_item(0, 300, 200, 1, true, false)};
    const std::vector<PathItem> kept = filter_rule_paths(paths, 600);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], paths[0]);
    EXPECT_EQ(kept[1], paths[3]);
}

// Three rules broken at the same two places, with one span between them.
HlineRules broken_rules() {
    // The vertical list stays empty, so the separators are asked for the columns. Later tests
    // replace one list and rely on the others.
    HlineRules rules;
    rules.horizontal = {hrule(300, 0, 300), hrule(501, 0, 300), hrule(699, 0, 300)};
    rules.separators = {100.5, 202.5};
    return rules;
}

TEST(HlineTableFromRules, RuleBreaksGiveTheColumns) {
    RecordingSink sink;
    const std::vector<PdfTextSpan> spans{box_span(20, 600)};
    const auto tables = hline_table_from_rules(broken_rules(), spans, letter, sink);
    const PdfTable expected = hline_table(
        {table_row({table_cell(0, 501, 100.5, 699), table_cell(100.5, 501, 202.5, 699), table_cell(202.5, 501, 300, 699)}),
         table_row({table_cell(0, 300, 100.5, 501), table_cell(100.5, 300, 202.5, 501), table_cell(202.5, 300, 300, 501)})},
        {0, 100.5, 202.5, 300});
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0], expected);
    EXPECT_TRUE(sink.records.empty());
}

TEST(HlineTableFromRules, SeparatorsNearTheEndsAreIgnored) {
    struct Case {
        std::vector<double> separators;
        std::vector<double> boundaries;  // empty: no table
    };
    // The rules run from 0 to 300. A separator at 3.0 or 297 is 3 from an end and drops out; one
    // at 3.1 or 296.9 stays and makes a narrow column. With both at the limit no inner boundary is
    // left.
    const Case cases[] = {
        {{3.0, 150}, {0, 150, 300}},
        {{3.1, 150}, {0, 3.1, 150, 300}},
        {{150, 297}, {0, 150, 300}},
        {{150, 296.9}, {0, 150, 296.9, 300}},
        {{3.0, 297}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boundaries.size());
        HlineRules rules = broken_rules();
        rules.separators = c.separators;
        RecordingSink sink;
        const std::vector<PdfTextSpan> spans{box_span(20, 600, 10)};
        const auto tables = hline_table_from_rules(rules, spans, letter, sink);
        if (c.boundaries.empty()) {
            // Left to the text: one span gives no columns.
            EXPECT_TRUE(tables.empty());
            continue;
        }
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].column_boundaries, c.boundaries);
        EXPECT_EQ(tables[0].num_columns, c.boundaries.size() - 1);
    }
}

TEST(HlineTableFromRules, FramingVerticalsGiveTheColumns) {
    struct Case {
        std::string name;
        HlineRules rules;
        std::vector<PdfTable> tables;
    };
    // A lone rule at 501 gets its outer edges from the verticals' ends, 300 and 600, which makes
    // two rows; rules at 300 and 651 make one. Columns lie between neighbouring verticals, so it
    // takes three boundaries to make a table.
    const Case cases[] = {
        {"underline between two verticals: one column", {{hrule(501)}, {vrule(72, 300, 600), vrule(540, 300, 600)}, {}}, {}},
        {"underline between three verticals",
         {{hrule(501)}, {vrule(72, 300, 600), vrule(300, 300, 600), vrule(540, 300, 600)}, {}},
         {hline_table({table_row({table_cell(72, 501, 300, 600), table_cell(300, 501, 540, 600)}),
                       table_row({table_cell(72, 300, 300, 501), table_cell(300, 300, 540, 501)})},
                      {72, 300, 540})}},
        {"two rules, three verticals",
         {{hrule(651), hrule(300)}, {vrule(72, 300, 651), vrule(300, 300, 651), vrule(540, 300, 651)}, {}},
         {hline_table({table_row({table_cell(72, 300, 300, 651), table_cell(300, 300, 540, 651)})}, {72, 300, 540})}},
        // Verticals exactly 3 apart are two boundaries.
        {"verticals 3 apart",
         {{hrule(651), hrule(300)}, {vrule(72, 300, 651), vrule(75, 300, 651), vrule(540, 300, 651)}, {}},
         {hline_table({table_row({table_cell(72, 300, 75, 651), table_cell(75, 300, 540, 651)})}, {72, 75, 540})}},
        // 2.9 apart they are one: two boundaries make one column, and the
        // separator is not asked.
        {"verticals 2.9 apart",
         {{hrule(651), hrule(300)}, {vrule(72, 300, 651), vrule(74.9, 300, 651), vrule(540, 300, 651)}, {200}},
         {}},
        // A vertical that does not reach the rows' band is no boundary.
        {"a short vertical",
         {{hrule(651), hrule(300)}, {vrule(72, 300, 651), vrule(300, 660, 700), vrule(540, 300, 651)}, {}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        // A single span gives no columns by its text, so a table found here owes its columns to
        // the verticals.
        const std::vector<PdfTextSpan> spans{box_span(100, 450, 10)};
        EXPECT_EQ(hline_table_from_rules(c.rules, spans, letter, sink), c.tables);
    }
}

TEST(HlineTableFromRules, FindsNothingWithoutWidthOrText) {
    struct Case {
        std::string name;
        HlineRules rules;
        std::vector<PdfTextSpan> spans;
        bool found;
    };
    const std::vector<PdfTextSpan> text{box_span(20, 400)};
    // The longer rule sets the width. The separators at 1 and 2 are within 3 of the left end at 0,
    // so even at a width of 5 no column boundary is left.
    auto narrow = [](double right) {
        return HlineRules{{hrule(300, 0, right), hrule(600, 0, 3)}, {}, {1.0, 2.0}};
    };
    // The rules lie between y 300 and 699 and x 0 and 300, so text counts from y 291 to 708 with
    // its centre from -3 to 303. A span 20 wide at -13 has its centre at -3 and counts; at -13.5
    // the centre is -3.5 and it does not.
    const Case cases[] = {
        {"rules 4.9 wide", narrow(4.9), text, false},
        {"rules 5 wide, no separator inside", narrow(5), text, false},
        {"no spans", broken_rules(), {}, false},
        {"only white space", broken_rules(), {span(" \t ").at(20, 400)}, false},
        {"text", broken_rules(), {span("x").at(20, 400)}, true},
        // The band reaches 9 below the lowest rule and 9 above the highest.
        {"9 below the lowest rule", broken_rules(), {box_span(20, 291)}, true},
        {"9.5 below the lowest rule", broken_rules(), {box_span(20, 290.5)}, false},
        {"9 above the highest rule", broken_rules(), {box_span(20, 708)}, true},
        {"9.5 above the highest rule", broken_rules(), {box_span(20, 708.5)}, false},
        // A span's centre must lie within 3 of the rules' x-range.
        {"centre 3 left of the rules", broken_rules(), {box_span(-13, 400, 20)}, true},
        {"centre 3.5 left of the rules", broken_rules(), {box_span(-13.5, 400, 20)}, false},
        {"centre 3 right of the rules", broken_rules(), {box_span(293, 400, 20)}, true},
        {"centre 3.5 right of the rules", broken_rules(), {box_span(293.5, 400, 20)}, false},
        {"NaN position", broken_rules(), {box_span(nan, 400)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        EXPECT_EQ(hline_table_from_rules(c.rules, c.spans, letter, sink).size(), c.found ? 1u : 0u);
    }
}

TEST(HlineTableFromRules, ANaNExtentDoesNotStopTheTable) {
    // One rule's ends are unknown: the others still give the extent.
    HlineRules rules = broken_rules();
    // Its height is known, so 400 still becomes a row edge: 300, 400, 501 and 699 make three rows.
    // Its NaN ends must not reach the outer boundaries 0 and 300.
    rules.horizontal.push_back(hrule(400, nan, nan));
    RecordingSink sink;
    const std::vector<PdfTextSpan> spans{box_span(20, 600)};
    const auto tables = hline_table_from_rules(rules, spans, letter, sink);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rows.size(), 3u);
    EXPECT_EQ(tables[0].column_boundaries, std::vector<double>({0, 100.5, 202.5, 300}));
}

// Words at 72 and 300 on three lines 12 apart. The large font size keeps
// every line in one row for the alignment finder, which then finds nothing
// and leaves the columns to the fallback finders.
std::vector<PdfTextSpan> two_columns_of_words(std::vector<double> lefts) {
    std::vector<PdfTextSpan> spans;
    for (double y : {690.0, 678.0, 666.0}) {
        for (double x : lefts)
            spans.push_back(span("word").at(x, y).width(60).size(100));
    }
    return spans;
}

TEST(HlineTableFromRules, TextAlignmentGivesTheColumns) {
    struct Case {
        std::string name;
        std::vector<PdfTextSpan> spans;
        std::vector<double> boundaries;
    };
    // The first span ends at 72 + 68 = 140 and the one below it at 112. The column reaches as far
    // as its furthest text, so the boundary lies halfway between 140 and 300, at 220.
    std::vector<PdfTextSpan> three_spans{span("a").at(72, 690).width(68).size(100),
                                         span("b").at(300, 690).width(60).size(100),
                                         span("c").at(72, 678).width(40).size(100)};
    // The outer boundaries 0 and 612 are the ends of the rules. With three columns, the second
    // word ends at 300 + 60 = 360, and the middle between that and 450 is 405.
    const Case cases[] = {
        // Word gaps: boundary halfway between 132 and 300.
        {"two columns of words", two_columns_of_words({72, 300}), {0, 216, 612}},
        {"three columns of words", two_columns_of_words({72, 300, 450}), {0, 216, 405, 612}},
        // Too few spans for word gaps; the left edges still part.
        {"left edges", three_spans, {0, 220, 612}},
        {"one column", two_columns_of_words({72}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HlineRules rules{{hrule(700, 0, 612), hrule(660, 0, 612)}, {}, {}};
        RecordingSink sink;
        const auto tables = hline_table_from_rules(rules, c.spans, letter, sink);
        if (c.boundaries.empty()) {
            EXPECT_TRUE(tables.empty());
            continue;
        }
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].column_boundaries, c.boundaries);
    }
}

// The expected support is half the lines, rounded down, but at least 2 and at most 4: 5 lines give
// 2, 7 give 3, and 1000 give 4. The lower bound holds even for no lines.
TEST(HlineColumns, SupportGrowsWithTheLinesUpToFour) {
    struct Case {
        std::size_t lines;
        std::size_t support;
    };
    const Case cases[] = {{0, 2}, {1, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {1000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(column_support_for_lines(c.lines), c.support);
    }
}

TEST(HlineTableFromRules, GridsBeyondTheLimitsAreReportedAndDropped) {
    struct Case {
        std::size_t rows;
        std::size_t columns;
        std::string message;  // empty: a table
    };
    // The limits are 1000 rows and 500 columns, themselves still allowed. A grid past one of them
    // yields no table and a single warning that names both counts.
    const Case cases[] = {
        {1000, 3, ""},
        {1001, 3, "h-line table detection: 1001x3 exceeds limits, skipping"},
        {2, 500, ""},
        {2, 501, "h-line table detection: 2x501 exceeds limits, skipping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // One rule more than rows and one separator fewer than columns give the wanted counts.
        // Steps of 6 and 10 keep neighbours too far apart to merge, and the width of 6000 leaves
        // the last separator, at most 5000, well inside.
        HlineRules rules;
        for (std::size_t i = 0; i <= c.rows; ++i)
            rules.horizontal.push_back(hrule(6.0 * double(i), 0, 6000));
        for (std::size_t i = 1; i < c.columns; ++i)
            rules.separators.push_back(10.0 * double(i));
        RecordingSink sink;
        const std::vector<PdfTextSpan> spans{box_span(20, 5)};
        const auto tables = hline_table_from_rules(rules, spans, letter, sink);
        if (c.message.empty()) {
            ASSERT_EQ(tables.size(), 1u);
            EXPECT_EQ(tables[0].rows.size(), c.rows);
            EXPECT_EQ(tables[0].num_columns, c.columns);
            EXPECT_TRUE(sink.records.empty());
            continue;
        }
        EXPECT_TRUE(tables.empty());
        EXPECT_EQ(testing::warning_messages(sink, PdfWarningKind::ReadingOrder), std::vector<std::string>{c.message});
    }
}

TEST(HlineTableFromRules, MarksTablesNearThePageEdges) {
    struct Case {
        double bottom;
        double top;
        bool from_previous;
        bool to_next;
    };
    // The page is 792 high, so 756.1 is 35.9 below its top and counts as near, while 756 is
    // exactly 36 below and does not; the bottom edge has the same limit. The table's top decides
    // about the previous page, its bottom about the next.
    const Case cases[] = {
        {300, 772, true, false},  // 20 below the top
        {40, 600, false, false},  // 40 above the bottom
        {35.9, 756.1, true, true},
        {36, 756, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        HlineRules rules = broken_rules();
        rules.horizontal = {hrule(c.bottom, 0, 300), hrule(c.top, 0, 300)};
        RecordingSink sink;
        const std::vector<PdfTextSpan> spans{box_span(20, 500)};
        const auto tables = hline_table_from_rules(rules, spans, letter, sink);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].may_continue_from_previous, c.from_previous);
        EXPECT_EQ(tables[0].may_continue_to_next, c.to_next);
    }
}

TEST(HlineTableFromRules, AllRulesOfThePageMakeOneTable) {
    // Two groups of rules far apart are rows of one table.
    HlineRules rules = broken_rules();
    // Four rules give three rows, the middle one being the gap of 450 between 650 and 200. The
    // text lies in the upper and lower rows, and the empty middle does not split the table.
    rules.horizontal = {hrule(700, 0, 300), hrule(650, 0, 300), hrule(200, 0, 300), hrule(150, 0, 300)};
    RecordingSink sink;
    const std::vector<PdfTextSpan> spans{box_span(20, 680), box_span(20, 180)};
    const auto tables = hline_table_from_rules(rules, spans, letter, sink);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rows.size(), 3u);
    EXPECT_EQ(tables[0].bbox, (TableBox{0, 150, 300, 700}));
}

TEST(ColumnRightEdges, TakesTheFurthestTextNearEachStart) {
    const std::vector<PdfTextSpan> spans{box_span(72, 700, 40), box_span(76.9, 690, 80), box_span(77, 680, 200),
                                         box_span(200, 700, 30), box_span(195, 690, 100)};
    struct Case {
        double start;
        double right;
    };
    // A span counts when its left edge is less than 5 from the start. From 72 the right ends are
    // 72 + 40 = 112 and 76.9 + 80 = 156.9, and the greater wins. From 199.9 the span at 195 joins
    // in, and its 295 beats 230.
    const Case cases[] = {
        {72, 156.9},   // 72 and 76.9 count, 77 is 5 away
        {200, 230},    // 195 is 5 away
        {199.9, 295},  // 195 is 4.9 away
        {500, 500},    // nothing near: the start itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::vector<double> starts{c.start};
        EXPECT_EQ(column_right_edges(starts, spans), std::vector<double>{c.right});
    }
}

// The reference for column_right_edges: each start is held against each span. The fold begins at
// the start itself, so a start with no text near it returns itself. A NaN distance, as from
// infinity minus infinity, is not below 5, so such a span is skipped.
std::vector<double> plain_right_edges(std::span<const double> starts, std::span<const PdfTextSpan> spans) {
    std::vector<double> rights;
    for (double s : starts) {
        double r = s;
        for (const PdfTextSpan& span : spans)
            if (std::fabs(span.x - s) < 5.0)
                r = fold_max(r, span.x + span.width);
        rights.push_back(r);
    }
    return rights;
}

TEST(ColumnRightEdges, SearchGivesThePlainScansResult) {
    // The pool aims at the edge cases: distances of exactly 5 (10 and 15) and just under it (10
    // and 14.9), both zeros, and values with no finite distance. So few values also make equal
    // left edges frequent.
    const double xs[] = {0.0, -0.0, 5.0, 10.0, 14.9, 15.0, 72.0, 77.0, 1e300, inf, -inf, nan};
    const double widths[] = {0.0, 3.0, 40.0, 100.0, nan, inf, -inf};
    // The seed fixes the generator for one case and goes into the trace, so a failing case can be
    // run again by its number.
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        std::mt19937_64 random(seed);
        auto pick = [&](const auto& pool) { return pool[random() % std::size(pool)]; };
        std::vector<PdfTextSpan> spans;
        for (std::size_t i = random() % 20; i > 0; --i)
            spans.push_back(box_span(pick(xs), 700, pick(widths)));
        std::vector<double> starts;
        for (std::size_t i = random() % 6; i > 0; --i)
            starts.push_back(pick(xs));
        SCOPED_TRACE(seed);
        const auto rights = column_right_edges(starts, spans);
        const auto expected = plain_right_edges(starts, spans);
        ASSERT_EQ(rights.size(), expected.size());
        // Two NaN results count as agreeing, which == alone would deny.
        for (std::size_t i = 0; i < rights.size(); ++i)
            EXPECT_TRUE(rights[i] == expected[i] || (std::isnan(rights[i]) && std::isnan(expected[i])))
                << rights[i] << " vs " << expected[i];
    }
}

TEST(DetectHlineTables, FindsNothingWithoutPathsOrSpans) {
    RecordingSink sink;
    const std::vector<PathItem> paths{line_item(72, 702, 540, 702), line_item(72, 651, 540, 651),
                                      line_item(72, 300, 540, 300)};
    const std::vector<PdfTextSpan> spans{box_span(100, 500)};
    // Each of the two calls leaves out one input. The result is empty, and the sink shows that
    // missing input is not reported.
    EXPECT_TRUE(detect_hline_tables({}, spans, letter, sink).empty());
    EXPECT_TRUE(detect_hline_tables(paths, {}, letter, sink).empty());
    EXPECT_TRUE(sink.records.empty());
}

TEST(DetectHlineTables, JoinsRulePiecesAndSplitsColumnsAtTheirBreaks) {
    std::vector<PathItem> paths;
    // Each rule is drawn in three pieces with gaps of 3. The pieces join to one rule, and each gap
    // becomes a separator at its middle: 99 and 102 give 100.5, 201 and 204 give 202.5.
    for (double y : {699.0, 501.0, 300.0})
        for (auto [x0, x1] : {std::pair{0.0, 99.0}, std::pair{102.0, 201.0}, std::pair{204.0, 300.0}})
            paths.push_back(line_item(x0, y, x1, y));
    RecordingSink sink;
    const std::vector<PdfTextSpan> spans{box_span(20, 600)};
    const auto tables = detect_hline_tables(paths, spans, letter, sink);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].column_boundaries, std::vector<double>({0, 100.5, 202.5, 300}));
    EXPECT_EQ(tables[0].bbox, (TableBox{0, 300, 300, 699}));
    EXPECT_EQ(tables[0].rows.size(), 2u);
}

TEST(DetectHlineTables, ThreeRulesWithAlignedText) {
    const std::vector<PathItem> paths{line_item(72, 702, 540, 702), line_item(72, 651, 540, 651),
                                      line_item(72, 300, 540, 300)};
    std::vector<PdfTextSpan> spans;
    // The rules are unbroken and there are no verticals, so the left edges 80, 250 and 420 must
    // give the columns. The line at 680 falls in the upper row, 651 to 702, and the other four
    // share the lower row, which no rule divides.
    for (double y : {680.0, 630.0, 600.0, 570.0, 540.0})
        for (double x : {80.0, 250.0, 420.0})
            spans.push_back(box_span(x, y, 60));
    RecordingSink sink;
    const auto tables = detect_hline_tables(paths, spans, letter, sink);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].num_columns, 3u);
    EXPECT_EQ(tables[0].rows.size(), 2u);
    EXPECT_EQ(tables[0].bbox, (TableBox{72, 300, 540, 702}));
    EXPECT_EQ(tables[0].kind, PdfTableKind::HorizontalRules);
    // Rows are stored from top to bottom, so the first cell reaches from the middle rule up to the
    // highest.
    EXPECT_EQ(tables[0].rows[0].cells[0].bbox.y1, 702);
    EXPECT_EQ(tables[0].rows[0].cells[0].bbox.y0, 651);
}

}  // namespace hline_tables_test
}  // namespace zarn::pdf

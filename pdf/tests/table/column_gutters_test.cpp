#include "pdf/src/table/column_gutters.h"

#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zarn::pdf {
namespace column_gutters_test {

using testing::span;
using testing::table_cell;
using testing::table_of;
using testing::table_row;

// A borderless table with column edges `edges` and one row per baseline,
// each row 10 high round its baseline.
PdfTable table_over(const std::vector<double>& edges, const std::vector<double>& baselines,
                    PdfTableKind kind = PdfTableKind::TextAlignment) {
    std::vector<PdfTableRow> rows;
    for (double y : baselines) {
        PdfTableRow row;
        for (std::size_t c = 0; c + 1 < edges.size(); ++c)
            row.cells.push_back(table_cell(edges[c], y - 5, edges[c + 1], y + 5));
        rows.push_back(row);
    }
    return table_of(rows, kind);
}

std::vector<double> cell_edges(const PdfTable& table) {
    std::vector<double> edges;
    for (const PdfTableCell& cell : table.rows.front().cells)
        edges.push_back(cell.bbox.x0);
    edges.push_back(table.rows.front().cells.back().bbox.x1);
    return edges;
}

const std::vector<double> three_rows{700, 688, 676};

TEST(FitColumnsToGutters, ColumnsStandWhereTheTextParts) {
    struct Case {
        const char* name;
        std::vector<double> candidate;   // the detector's column edges
        std::vector<PdfTextSpan> spans;  // top to bottom
        std::vector<double> edges;       // the cells' edges afterwards
    };
    const std::vector<double> wide{150, 200, 250};
    const std::vector<double> off_gap{150, 180, 250};
    const std::vector<double> narrow{150, 185, 250};
    const std::vector<double> midway{100, 200, 300};
    const Case cases[] = {
        {"a clear gap keeps the boundary in it", wide,
         {span("a").at(110, 700).width(40), span("b").at(210, 700).width(40), span("a").at(110, 688).width(50),
          span("b").at(210, 688).width(40), span("a").at(110, 676).width(30), span("b").at(210, 676).width(40)},
         {110, 200, 250}},
        {"a line across the boundary makes one column", wide,
         {span("a").at(110, 700).width(40), span("b").at(210, 700).width(40), span("a").at(110, 688).width(50),
          span("b").at(210, 688).width(40), span("a long line").at(110, 676).width(140)},
         {110, 250}},
        {"a boundary off its gap moves to the gap's middle", off_gap,
         {span("a").at(110, 700).width(80), span("b").at(220, 700).width(40), span("a").at(110, 688).width(80),
          span("b").at(220, 688).width(40), span("a").at(110, 676).width(80), span("b").at(220, 676).width(40)},
         {110, 205, 260}},
        {"a narrow gap between ends and starts that line up parts", narrow,
         {span("1").at(179, 700).width(5), span("Anchor bolt").at(186, 700).width(50),
          span("2").at(179, 688).width(5), span("Hinge").at(186, 688).width(30), span("3").at(179, 676).width(5),
          span("Bracket").at(186, 676).width(40)},
         {150, 185, 250}},
        {"a narrow gap between words that do not line up does not", narrow,
         {span("one").at(164, 700).width(20), span("two").at(186, 700).width(50), span("three").at(160, 688).width(24),
          span("four").at(188.5, 688).width(30), span("five").at(165, 676).width(19),
          span("six").at(186.5, 676).width(40)},
         {150, 250}},
        {"of two gaps as near the boundary, the left one takes it", midway,
         {span("a").at(100, 700).width(40), span("b").at(180, 700).width(40), span("c").at(260, 700).width(40),
          span("a").at(100, 688).width(40), span("b").at(180, 688).width(40), span("c").at(260, 688).width(40),
          span("a").at(100, 676).width(40), span("b").at(180, 676).width(40), span("c").at(260, 676).width(40)},
         {100, 160, 300}},
        {"a nearer gap on the right takes it before one on the left", midway,
         {span("a").at(100, 700).width(40), span("b").at(179, 700).width(40), span("c").at(260, 700).width(40),
          span("a").at(100, 688).width(40), span("b").at(179, 688).width(40), span("c").at(260, 688).width(40),
          span("a").at(100, 676).width(40), span("b").at(179, 676).width(40), span("c").at(260, 676).width(40)},
         {100, 239.5, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table reaches over text starting left of its candidate
        // columns, and text running on past them.
        PdfTable table = table_over(c.candidate, three_rows);
        fit_columns_to_gutters(table, c.spans);
        EXPECT_EQ(cell_edges(table), c.edges);
        EXPECT_EQ(table.num_columns, c.edges.size() - 1);
        EXPECT_EQ(table.rows.size(), 3u);
    }
}

// A line across the gap counts unless it lies on the first row's height
// (a header over both columns, left out with three rows or more): which
// row a baseline lies on decides, between rows as much as on them.
TEST(FitColumnsToGutters, ALineAcrossTheGapCountsOffTheHeaderRow) {
    struct Case {
        const char* name;
        double line_y;
        std::vector<double> edges;
    };
    const Case cases[] = {
        {"on the header row", 704, {110, 200, 250}},
        {"on the header row's foot", 695, {110, 200, 250}},
        {"between the header row and the next", 694, {110, 250}},
        {"on the second row", 690, {110, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans = {span("a").at(110, 700).width(40), span("b").at(210, 700).width(40),
                                          span("a").at(110, 688).width(50), span("b").at(210, 688).width(40),
                                          span("a").at(110, 676).width(30), span("b").at(210, 676).width(40)};
        // Top to bottom, as the prepared spans come.
        auto at = std::find_if(spans.begin(), spans.end(), [&](const PdfTextSpan& s) { return s.y < c.line_y; });
        spans.insert(at, span("across").at(120, c.line_y).width(120));
        PdfTable table = table_over({150, 200, 250}, three_rows);
        fit_columns_to_gutters(table, spans);
        EXPECT_EQ(cell_edges(table), c.edges);
    }
}

// A header centred over two columns, or set in the gap between them, does
// not close the gap; set in the gap it goes wholly to one side.
TEST(FitColumnsToGutters, HeadersDoNotCloseGaps) {
    const std::vector<PdfTextSpan> spans{
        span("Description").at(110, 700).width(60), span("Price").at(185, 700).width(25),
        span("bolt").at(110, 688).width(20),        span("12.50").at(220, 688).width(25),
        span("hinge").at(110, 676).width(25),       span("4.75").at(225, 676).width(20),
        span("plug").at(110, 664).width(20),        span("3.10").at(225, 664).width(20)};
    PdfTable table = table_over({110, 200, 245}, {700, 688, 676, 664});
    fit_columns_to_gutters(table, spans);
    // The body's gap runs from 135 to 220; "Description" reaches into it
    // up to 170 and "Price" covers 185..210, so the boundary goes to the
    // middle of the first stretch no header covers, 170..185.
    EXPECT_EQ(cell_edges(table), (std::vector<double>{110, 177.5, 245}));
}

// Text continuing a row beyond the table's last column (less than the
// narrowest column gap away) joins it; text beyond a wider gap does not.
TEST(FitColumnsToGutters, ATextTableReachesOverTheRestOfItsRows) {
    const std::vector<PdfTextSpan> spans{
        span("a").at(110, 700).width(30), span("b").at(210, 700).width(30), span("c").at(243, 700).width(40),
        span("other column").at(400, 700).width(80), span("a").at(110, 688).width(30),
        span("b").at(210, 688).width(30), span("a").at(110, 676).width(30), span("b").at(210, 676).width(30)};
    PdfTable table = table_over({110, 200, 240}, three_rows);
    fit_columns_to_gutters(table, spans);
    EXPECT_EQ(cell_edges(table), (std::vector<double>{110, 200, 283}));
    EXPECT_EQ(table.bbox.x1, 283);

    // A table of horizontal rules keeps the rules' extent.
    PdfTable ruled_rows = table_over({110, 200, 240}, three_rows, PdfTableKind::HorizontalRules);
    fit_columns_to_gutters(ruled_rows, spans);
    EXPECT_EQ(ruled_rows.bbox.x1, 240);
}

// Text before a row's first column, less than the narrowest column gap
// (10) from where the table starts, joins it, and text reached so joins
// what lies as close before it in turn.
TEST(FitColumnsToGutters, ATextTableReachesLeftStepByStep) {
    struct Case {
        const char* name;
        double farthest_end;  // of the text starting at 40
        double left;
    };
    const Case cases[] = {
        {"within reach once the nearer text joins", 70, 40},
        {"beyond reach of the nearer text", 60, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PdfTextSpan> spans{
            span("x").at(40, 700).width(c.farthest_end - 40), span("y").at(75, 700).width(30),
            span("a").at(110, 700).width(30), span("b").at(210, 700).width(30), span("a").at(110, 688).width(30),
            span("b").at(210, 688).width(30), span("a").at(110, 676).width(30), span("b").at(210, 676).width(30)};
        PdfTable table = table_over({110, 200, 240}, three_rows);
        fit_columns_to_gutters(table, spans);
        EXPECT_EQ(cell_edges(table), (std::vector<double>{c.left, 200, 240}));
        EXPECT_EQ(table.bbox.x0, c.left);
    }
}

// Gaps and reach are found from the text whatever order its spans come in:
// line by line as prepared, a line's words right to left, or so many small
// pieces out of order that they are sorted first.
TEST(FitColumnsToGutters, TheTextsOrderDoesNotMoveTheColumns) {
    // Two columns parted at 150..200 on three rows; the first row runs on
    // past the table (200..240) in words 3 apart, each within reach of the
    // one before: the table reaches over all of them.
    auto words = [](double from, double to, double y, double step, double width) {
        std::vector<PdfTextSpan> out;
        for (double x = from; x + width <= to; x += step)
            out.push_back(span("w").at(x, y).width(width));
        return out;
    };
    auto reversed = [](std::vector<PdfTextSpan> spans) {
        std::reverse(spans.begin(), spans.end());
        return spans;
    };
    auto joined = [](std::vector<std::vector<PdfTextSpan>> parts) {
        std::vector<PdfTextSpan> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
    };
    const std::vector<PdfTextSpan> first_row = joined({words(110, 150, 700, 4, 3), words(200, 290, 700, 3, 2.5)});
    const std::vector<PdfTextSpan> second_row = joined({words(110, 150, 688, 4, 3), words(200, 240, 688, 4, 3)});
    const std::vector<PdfTextSpan> third_row = joined({words(110, 150, 676, 4, 3), words(200, 240, 676, 4, 3)});
    const Case cases[] = {
        {"line by line, left to right", joined({first_row, second_row, third_row})},
        {"lines bottom to top", joined({third_row, second_row, first_row})},
        {"each line right to left", joined({reversed(first_row), reversed(second_row), reversed(third_row)})},
        {"all right to left", reversed(joined({first_row, second_row, third_row}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable table = table_over({110, 175, 240}, three_rows);
        fit_columns_to_gutters(table, c.spans);
        // The last word of the first row starts at 287 and ends at 289.5.
        EXPECT_EQ(cell_edges(table), (std::vector<double>{110, 175, 289.5}));
        EXPECT_EQ(table.bbox.x1, 289.5);
    }
}

TEST(FitColumnsToGutters, RuledTablesAreLeftAlone) {
    const std::vector<PdfTextSpan> spans{span("a long line across both").at(110, 700).width(140)};
    PdfTable table = table_over({110, 200, 250}, {700, 688}, PdfTableKind::Ruled);
    const PdfTable before = table;
    fit_columns_to_gutters(table, spans);
    EXPECT_EQ(table, before);
}

}  // namespace column_gutters_test
}  // namespace zarn::pdf

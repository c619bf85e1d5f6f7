/*
 * Pins down the two ways a table's first row gets its header flag: from the fonts of the spans
 * over its cells, and from where the band between a table's first two rules ends. Both functions
 * change the tables they are given in place, and the tests read is_header afterwards. Page
 * position alone links a span to a cell, so the font tests place their spans by coordinates
 * inside, on and outside the cells.
 */
#include "pdf/src/table/header_row.h"

#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zarn::pdf {
namespace header_row_test {

using testing::span;
using testing::table_cell;
using testing::table_of;
using testing::table_row;

// A first row of three cells over x 0..300, y 700..720 (the first empty),
// and a body row below.
PdfTable with_header_cells(const char* middle, const char* right) {
    return table_of({
        table_row({table_cell(0, 700, 100, 720), table_cell(100, 700, 200, 720, middle),
                   table_cell(200, 700, 300, 720, right)}),
        table_row({table_cell(0, 680, 100, 700, "body")}),
    });
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Takes the span by value so that a case can wrap a freshly built span in its braced list. A null
// name counts as not bold.
PdfTextSpan no_font(PdfTextSpan s) {
    s.font_name = nullptr;
    return s;
}

// A header needs bold text over each first-row cell that has text: one such cell without a span,
// or with one span in another face, is enough to refuse. The font name decides, and CMBX10 passes
// without containing the word bold.
TEST(MarkHeaderRow, MarksAFirstRowSetInBoldFonts) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        bool header;
    };
    // The Cost cell covers x 200..300 and y 700..720, borders included. So the Roman span at (220,
    // 699) is below it, while the one at (300, 720) sits on its corner and spoils the header. A
    // NaN x lies in no range, but an infinite y stops the judgement even though that span is bold.
    const Case cases[] = {
        {"both cells bold",
         {span("Qty").at(120, 705).font("Helvetica-Bold"), span("Cost").at(220, 705).font("NotoSans-bold")}, true},
        {"one span of a cell not bold",
         {span("Qty").at(120, 705).font("Helvetica-Bold"), span("Cost").at(220, 705).font("Times-Bold"),
          span("(EUR)").at(250, 705).font("Times-Roman")},
         false},
        {"bold in any case", {span("Qty").at(120, 705).font("F-BOLD"), span("Cost").at(220, 705).font("Bold")},
         true},
        {"TeX's bold face", {span("Qty").at(120, 705).font("CMBX10"), span("Cost").at(220, 705).font("CMBX10")},
         true},
        {"a cell with no span over it", {span("Qty").at(120, 705).font("Bold")}, false},
        {"a span without a font name", {span("Qty").at(120, 705).font("Bold"), no_font(span("Cost").at(220, 705))},
         false},
        {"spans outside the cells do not count",
         {span("Qty").at(120, 705).font("Bold"), span("Cost").at(220, 705).font("Bold"),
          span("x").at(220, 699).font("Roman"), span("y").at(320, 705).font("Roman")},
         true},
        {"empty spans do not count",
         {span("Qty").at(120, 705).font("Bold"), span("Cost").at(220, 705).font("Bold"), span("").at(220, 705)},
         true},
        {"a span on a cell's corner is over it",
         {span("Qty").at(120, 705).font("Bold"), span("Cost").at(220, 705).font("Bold"),
          span("c").at(300, 720).width(0).font("Roman")},
         false},
        {"a span with no known place is over none",
         {span("Qty").at(120, 705).font("Bold"), span("Cost").at(220, 705).font("Bold"),
          span("n").at(nan, 705).font("Roman")},
         true},
        {"text at an infinite height anywhere: no header from fonts",
         {span("Qty").at(120, 705).font("Bold"), span("Cost").at(220, 705).font("Bold"),
          span("far").at(20, infinity).font("Bold")},
         false},
        {"the first row's empty cell is not asked", {span("Qty").at(120, 705).font("Bold"),
                                                      span("Cost").at(220, 705).font("Bold"),
                                                      span("left").at(20, 705).font("Roman")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case: marking does not clear flags, so a reused table would carry
        // a true result into the next case.
        std::vector<PdfTable> tables = {with_header_cells("Qty", "Cost")};
        mark_header_row(tables, c.spans);
        EXPECT_EQ(tables[0].rows[0].is_header, c.header);
        EXPECT_FALSE(tables[0].rows[1].is_header);
    }
}

TEST(MarkHeaderRow, NeedsACellWithTextAndNeverClearsAFlag) {
    const std::vector<PdfTextSpan> bold = {span("Qty").at(120, 705).font("Bold"),
                                           span("Cost").at(220, 705).font("Bold")};
    // No cell with text: nothing to judge. A blank text counts as text.
    std::vector<PdfTable> tables = {with_header_cells("", ""), with_header_cells(" ", ""), PdfTable{}};
    // The first table has bold spans over its cells but no cell text, so it stays unmarked. In the
    // second, the span at x 120 is over the blank middle cell and passes it. The third has no
    // rows, which the call must accept.
    mark_header_row(tables, bold);
    EXPECT_FALSE(tables[0].rows[0].is_header);
    EXPECT_TRUE(tables[1].rows[0].is_header);

    std::vector<PdfTable> marked = {with_header_cells("Qty", "Cost")};
    marked[0].rows[0].is_header = true;
    marked[0].rows[1].is_header = true;
    // By its fonts this row is no header: Qty is Roman and nothing lies over Cost. The flags set
    // beforehand must survive that.
    mark_header_row(marked, std::vector<PdfTextSpan>{span("Qty").at(120, 705).font("Roman")});
    EXPECT_TRUE(marked[0].rows[0].is_header);
    EXPECT_TRUE(marked[0].rows[1].is_header);

    // Bold text in the second row alone marks nothing.
    std::vector<PdfTable> body = {with_header_cells("Qty", "Cost")};
    mark_header_row(body, std::vector<PdfTextSpan>{span("body").at(20, 690).font("Bold")});
    EXPECT_FALSE(body[0].rows[0].is_header);
    EXPECT_FALSE(body[0].rows[1].is_header);
}

// The one row between a table's first two rules is its header; a first
// band that the split cut into several rows holds no header row.
TEST(MarkRuleHeaderRow, TheOneRowBetweenTheFirstTwoRules) {
    struct Case {
        const char* name;
        double first_band_bottom;
        bool header;
    };
    // The first row runs from 700 down to 680. A band ending at 680 holds that row alone, one
    // ending at 660 also takes in the second row, and one ending at 690 cuts the first row in two.
    const Case cases[] = {
        {"the first row fills the first band", 680, true},
        {"the first band held two rows", 660, false},
        {"a rule inside the first row", 690, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable table = testing::table_of({testing::table_row({testing::table_cell(100, 680, 200, 700, "Name")}),
                                            testing::table_row({testing::table_cell(100, 660, 200, 680, "Bolts")}),
                                            testing::table_row({testing::table_cell(100, 640, 200, 660, "Nuts")})},
                                           PdfTableKind::HorizontalRules);
        mark_rule_header_row(table, c.first_band_bottom);
        EXPECT_EQ(table.rows[0].is_header, c.header);
        EXPECT_FALSE(table.rows[1].is_header);
    }
}

}  // namespace header_row_test
}  // namespace zarn::pdf

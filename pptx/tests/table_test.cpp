/*
 * Feeds small hand-written tables to pptx_parse_table and checks the rows, cells, column counts,
 * warnings and errors that come back. The XML is wrapped in a slide part, a PartCursor moves into
 * the graphicData, and the parser reads on from that cursor's reader. The read_table helpers do
 * this and also check where the parser stopped, while the failure test drives the cursor itself
 * because it needs the error. A PptxSlideContext holds state that lasts for one slide and the
 * fixture's sink collects warnings, so a test of once-per-slide behaviour has to reuse one
 * context.
 */
#include "pptx/src/table.h"

#include "pptx/src/limits.h"
#include "pptx_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pptx {
namespace table_test {

using testing::NamespaceForm;
using testing::PartCursor;
using testing::SlideFixture;
using testing::slide_part;

constexpr std::string_view table_uri = "http://schemas.openxmlformats.org/drawingml/2006/table";

// The table of an a:graphicData holding `content`. The parser must stop at
// the graphicData's own end tag, so the marker after it is the next start.
PptxTable read_table(std::string_view content, PptxSlideContext& context,
                     NamespaceForm form = NamespaceForm::Transitional) {
    // The p:after marker stands outside a:graphic, so the reader passes two more end tags before
    // reaching it. Content placed after the marker would not be checked by next_start.
    std::string frame = "<a:graphic><a:graphicData uri=\"" + std::string(table_uri) + "\">" + std::string(content) +
                        "</a:graphicData></a:graphic><p:after/>";
    PartCursor cursor(slide_part(frame, form));
    // ASSERT_ macros return from the function without a value, so they do not compile in a helper
    // that returns a table. EXPECT_ and ADD_FAILURE record the failure instead, and the early
    // return below keeps value() from being called on a failed parse.
    EXPECT_TRUE(cursor.enter("graphicData"));
    auto parsed = pptx_parse_table(cursor.reader(), context);
    if (!parsed.ok()) {
        ADD_FAILURE() << parsed.error().text();
        return {};
    }
    EXPECT_EQ(cursor.next_start(), "after");
    return std::move(parsed).value();
}

PptxTable read_table(std::string_view content, SlideFixture& fixture,
                     NamespaceForm form = NamespaceForm::Transitional) {
    // Each call gets a fresh context, so a once-per-slide warning can appear again on the next
    // call. Tests that need slide state to last across tables use the other overload; the warnings
    // of both land in the fixture's sink.
    PptxSlideContext context = fixture.context();
    return read_table(content, context, form);
}

// grid(2) gives a tblGrid of two gridCol elements of equal width. The tests look at how many
// columns there are, not at how wide they are.
std::string grid(int columns) {
    std::string xml = "<a:tblGrid>";
    for (int i = 0; i < columns; ++i)
        xml += "<a:gridCol w=\"914400\"/>";
    return xml + "</a:tblGrid>";
}

// The cells carry no spans, so row(3) adds exactly 3 to the width of its row when there is no grid
// to decide the column count.
std::string row(int cells) {
    std::string xml = "<a:tr h=\"370840\">";
    for (int i = 0; i < cells; ++i)
        xml += "<a:tc><a:tcPr/></a:tc>";
    return xml + "</a:tr>";
}

TEST(PptxTable, ColumnCount) {
    struct Case {
        const char* name;
        std::string table;
        std::size_t rows;
        std::uint64_t columns;
    };
    // The last grid decides the count if it has columns, even when the rows disagree: grid(5) then
    // grid(2) gives 2. Otherwise the widest row decides, summing gridSpan over its cells. A span
    // of 2 plus a plain cell is 3, which beats row(1). A cell marked hMerge still adds its own 1,
    // so 2 + 1 + 1 gives 4 in the covered-cells case.
    const Case cases[] = {
        {"grid of 3", grid(3) + row(3) + row(3), 2, 3},
        {"no grid: widest row", row(3) + row(3), 2, 3},
        {"grid wider than the rows", grid(4) + row(3) + row(3), 2, 4},
        {"grid narrower than the rows", grid(2) + row(3), 1, 2},
        {"spans without a grid", "<a:tr><a:tc gridSpan=\"2\"/><a:tc/></a:tr>" + row(3) + row(1), 3, 3},
        {"covered cells count", "<a:tr><a:tc gridSpan=\"2\"/><a:tc hMerge=\"1\"/><a:tc/></a:tr>", 1, 4},
        {"the last grid wins", grid(5) + grid(2) + row(1), 1, 2},
        {"an empty last grid falls back to the rows", grid(5) + "<a:tblGrid/>" + row(2), 1, 2},
        {"no rows: the grid count", grid(3), 0, 3},
        {"no rows and no grid", "<a:tblPr firstRow=\"1\"/>", 0, 0},
        {"rows without cells", "<a:tr/><a:tr/>", 2, 0},
        {"a:tbl and unknown wrappers walked through",
         "<a:tbl><a:tblPr/><x:ext xmlns:x=\"urn:x\">" + grid(2) + "</x:ext>" + row(2) + "</a:tbl>", 1, 2},
        {"elements of another namespace are no rows",
         "<tr><tc/></tr><x:tr xmlns:x=\"urn:x\"><x:tc/></x:tr>", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (NamespaceForm form : {NamespaceForm::Transitional, NamespaceForm::Strict}) {
            SlideFixture fixture;
            // The table string is wrapped in a:tbl here, so the case that brings its own a:tbl
            // tests a table element nested in another one. Its grid and row still count towards
            // the one result.
            PptxTable table = read_table("<a:tbl>" + c.table + "</a:tbl>", fixture, form);
            EXPECT_EQ(table.rows.size(), c.rows);
            EXPECT_EQ(table.num_columns, c.columns);
            // A grid that disagrees with the rows is accepted silently, so none of these cases may
            // leave a warning.
            EXPECT_TRUE(fixture.sink->warnings.empty());
        }
    }
}

TEST(PptxTable, CellSpansAndMerges) {
    struct Case {
        std::string attributes;
        std::uint64_t col_span;
        std::uint64_t row_span;
        bool h_merge;
        bool v_merge;
    };
    // Spans that are missing, malformed, zero or negative become 1, and large ones are capped at
    // 10000 columns and 100000 rows. The two 20-digit gridSpan values differ by one:
    // 18446744073709551615 still fits in 64 bits and is capped to 10000, while
    // 18446744073709551616 overflows and counts as malformed, giving 1. The merge flags accept
    // exactly "1" and "true", so "on" and "TRUE" leave them false.
    const Case cases[] = {
        {"", 1, 1, false, false},
        {"gridSpan=\"3\" rowSpan=\"2\"", 3, 2, false, false},
        {"gridSpan=\"+4\" rowSpan=\"+5\"", 4, 5, false, false},
        {"gridSpan=\"0\" rowSpan=\"0\"", 1, 1, false, false},
        {"gridSpan=\"-2\" rowSpan=\"-2\"", 1, 1, false, false},
        {"gridSpan=\"abc\" rowSpan=\"2.0\"", 1, 1, false, false},
        {"gridSpan=\"\" rowSpan=\"+\"", 1, 1, false, false},
        {"gridSpan=\"18446744073709551616\" rowSpan=\"99999999999999999999\"", 1, 1, false, false},
        {"gridSpan=\"10000\" rowSpan=\"100000\"", 10'000, 100'000, false, false},
        {"gridSpan=\"50000\" rowSpan=\"200000\"", 10'000, 100'000, false, false},
        {"gridSpan=\"18446744073709551615\"", 10'000, 1, false, false},
        {"hMerge=\"true\" vMerge=\"1\"", 1, 1, true, true},
        {"hMerge=\"1\" vMerge=\"true\"", 1, 1, true, true},
        {"hMerge=\"on\" vMerge=\"TRUE\"", 1, 1, false, false},
        {"hMerge=\"0\" vMerge=\"false\"", 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        SlideFixture fixture;
        PptxTable table = read_table("<a:tbl><a:tr><a:tc " + c.attributes + "/></a:tr></a:tbl>", fixture);
        // These size checks must be ASSERT_, since indexing an empty vector below would be
        // undefined behaviour.
        ASSERT_EQ(table.rows.size(), 1u);
        ASSERT_EQ(table.rows[0].cells.size(), 1u);
        const PptxTableCell& cell = table.rows[0].cells[0];
        EXPECT_EQ(cell.col_span, c.col_span);
        EXPECT_EQ(cell.row_span, c.row_span);
        EXPECT_EQ(cell.h_merge, c.h_merge);
        EXPECT_EQ(cell.v_merge, c.v_merge);
        EXPECT_TRUE(cell.paragraphs.empty());
    }
}

TEST(PptxTable, CellText) {
    // The run is written with b="1" so that the expected runs can require bold. That shows run
    // properties survive the way through the cell, not just the text.
    auto text_body = [](std::string_view text) {
        return "<a:txBody><a:bodyPr/><a:p><a:r><a:rPr b=\"1\"/><a:t>" + std::string(text) +
               "</a:t></a:r></a:p></a:txBody>";
    };
    struct Case {
        const char* name;
        std::string cell;
        std::vector<std::string> texts;  // one per paragraph, each of one bold run
    };
    const Case cases[] = {
        {"no text body", "<a:tc><a:tcPr/></a:tc>", {}},
        {"one text body", "<a:tc>" + text_body("one") + "<a:tcPr/></a:tc>", {"one"}},
        {"the second body replaces the first", "<a:tc>" + text_body("first") + text_body("second") + "</a:tc>",
         {"second"}},
        {"a body inside an unknown element", "<a:tc><x:w xmlns:x=\"urn:x\">" + text_body("inner") + "</x:w></a:tc>",
         {"inner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideFixture fixture;
        // The empty cell added after the tested one catches text that leaks from one cell into the
        // next. It must come back with no paragraphs.
        PptxTable table = read_table("<a:tbl><a:tr>" + c.cell + "<a:tc/></a:tr></a:tbl>", fixture);
        ASSERT_EQ(table.rows.size(), 1u);
        ASSERT_EQ(table.rows[0].cells.size(), 2u);
        std::vector<PptxParagraph> expected;
        for (const std::string& text : c.texts) {
            PptxParagraph paragraph;
            PptxRun run;
            run.text = text;
            run.bold = true;
            paragraph.runs.push_back(std::move(run));
            expected.push_back(std::move(paragraph));
        }
        EXPECT_EQ(table.rows[0].cells[0].paragraphs, expected);
        EXPECT_TRUE(table.rows[0].cells[1].paragraphs.empty());
    }
}

TEST(PptxTable, CellTextWarningsReachTheSlide) {
    // Cells are read with the slide's context: a missing scheme colour warns
    // once for the whole slide, not once per cell.
    const std::string cell =
        "<a:tc><a:txBody><a:p><a:r><a:rPr><a:solidFill><a:schemeClr val=\"accent9\"/></a:solidFill></a:rPr>"
        "</a:r></a:p></a:txBody></a:tc>";
    SlideFixture fixture;
    PptxSlideContext context = fixture.context();
    // Both cells ask for accent9, which the fixture's theme does not hold. One context covers the
    // whole table, so the second miss finds the warning already given.
    read_table("<a:tbl><a:tr>" + cell + cell + "</a:tr></a:tbl>", context);
    ASSERT_EQ(fixture.sink->warnings.size(), 1u);
    EXPECT_EQ(fixture.sink->warnings[0].kind, core::WarningKind::custom("PptxSchemeColor"));
}

TEST(PptxTable, RowLimitPerTable) {
    // The XML holds two rows more than the limit: the permitted empty rows, then row(2), then
    // another empty row. Two rows are past the limit, yet a single warning is expected for the
    // table.
    std::string rows;
    for (std::size_t i = 0; i < limits::max_table_rows; ++i)
        rows += "<a:tr/>";
    rows += row(2) + "<a:tr/>";
    const std::string table_xml = "<a:tbl>" + rows + "</a:tbl>";
    SlideFixture fixture;
    PptxSlideContext context = fixture.context();
    PptxTable table = read_table(table_xml, context);
    EXPECT_EQ(table.rows.size(), limits::max_table_rows);
    // The row past the limit is not read, so its cells do not widen the table.
    EXPECT_EQ(table.num_columns, 0u);
    ASSERT_EQ(fixture.sink->warnings.size(), 1u);
    EXPECT_EQ(fixture.sink->warnings[0].kind, core::WarningKind::custom("PptxTableRowLimit"));
    EXPECT_EQ(fixture.sink->warnings[0].message, "table exceeds 100000 row limit");

    // A second such table on the slide warns again.
    EXPECT_EQ(read_table(table_xml, context).rows.size(), limits::max_table_rows);
    // The same context was used for both tables, so the row limit warning is counted per table and
    // not held back for the slide as the scheme colour warning is.
    EXPECT_EQ(fixture.sink->warnings.size(), 2u);
}

TEST(PptxTable, CellLimitPerRow) {
    std::string wide_row = "<a:tr>";
    for (std::size_t i = 0; i < limits::max_table_row_cells; ++i)
        wide_row += "<a:tc/>";
    // This cell is the first past the limit. If its span were still added, the row would be 10000
    // + 5 = 10005 columns wide instead of 10000, so the column count below shows that it was
    // dropped.
    wide_row += "<a:tc gridSpan=\"5\"><a:txBody><a:p/></a:txBody></a:tc></a:tr>";
    SlideFixture fixture;
    PptxTable table = read_table("<a:tbl>" + wide_row + row(1) + wide_row + "</a:tbl>", fixture);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].cells.size(), limits::max_table_row_cells);
    // The short row between the two wide ones shows that the cell count starts from zero in each
    // row, and that reading goes on normally after a row was cut.
    EXPECT_EQ(table.rows[1].cells.size(), 1u);
    EXPECT_EQ(table.rows[2].cells.size(), limits::max_table_row_cells);
    EXPECT_EQ(table.num_columns, limits::max_table_row_cells);
    ASSERT_EQ(fixture.sink->warnings.size(), 2u);
    for (const core::Warning& warning : fixture.sink->warnings) {
        EXPECT_EQ(warning.kind, core::WarningKind::custom("PptxTableCellLimit"));
        EXPECT_EQ(warning.message, "table row exceeds 10000 cell limit");
    }
}

TEST(PptxTable, XmlFailureCarriesTheWalkThatReadIt) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> context;
    };
    // A second "<" inside an unfinished tag is malformed XML, so each case breaks while one
    // particular walk is reading. The expected context holds that innermost walk alone: a fault in
    // a run inside a cell gives "reading text run", with no row or table entry added on the way
    // up.
    const Case cases[] = {
        {"table", "<a:tbl><bad</a:tbl>", {"reading table"}},
        {"grid", "<a:tbl><a:tblGrid><bad</a:tblGrid></a:tbl>", {"reading table grid"}},
        {"row", "<a:tbl><a:tr><bad</a:tr></a:tbl>", {"reading table row"}},
        {"cell", "<a:tbl><a:tr><a:tc><bad</a:tc></a:tr></a:tbl>", {"reading table cell"}},
        {"cell text passes up unchanged",
         "<a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><bad</a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>",
         {"reading text run"}},
        {"skipped grid column", "<a:tbl><a:tblGrid><a:gridCol><bad</a:gridCol></a:tblGrid></a:tbl>",
         {"skipping element"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartCursor cursor(slide_part("<a:graphicData>" + c.content + "</a:graphicData>"));
        ASSERT_TRUE(cursor.enter("graphicData"));
        SlideFixture fixture;
        PptxSlideContext context = fixture.context();
        auto parsed = pptx_parse_table(cursor.reader(), context);
        // This must stop the test on an unexpected success, because error() is read right after
        // it.
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().context(), c.context);
        EXPECT_NE(parsed.error().text().find("XML error"), std::string::npos) << parsed.error().text();
    }
}

}  // namespace table_test
}  // namespace zarn::pptx

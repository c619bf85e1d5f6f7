/*
 * Exercises the ODS body parser from XML to stored sheets: grid positions, typed cell text,
 * comments, pictures, and the limits that keep huge repeat counts from being expanded. Cells and
 * rows are stored once with a repeat count, and a sheet keeps the text and details of its cells in
 * shared storage, so row_cells turns stored cells into plain values before they are compared. The
 * parse helper wraps sheet markup in a document and returns sheets with warnings. Tests of
 * failures, of markup outside the spreadsheet and of the releasing parser call the parser
 * directly.
 */
#include "odf/src/ods.h"
#include "odf/tests/ods_sheets.h"

#include "core/src/format.h"

#include "odf/src/limits.h"
#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {
namespace ods_test {

using testing::ods_content_xml;

// Holds what one parse produced. It has no error member, so a test that expects a failure cannot
// go through the parse helper.
struct Parsed {
    std::vector<OdsSheet> sheets;
    std::vector<core::Warning> warnings;
};

// The lambda holds `styles` by reference, which is valid because it runs during this call, and a
// default argument lives until the calling expression ends. Without styles, typed cells show their
// values in the plain form.
Parsed parse(std::string_view sheets_xml, const OdsNumberStyles& styles = {}) {
    auto parsed = testing::parse_body_xml<std::vector<OdsSheet>>(
        ods_content_xml(sheets_xml),
        [&](std::span<const std::uint8_t> content, const std::shared_ptr<core::DiagnosticsSink>& sink) {
            return parse_ods_body(content, styles, sink);
        });
    return {std::move(parsed.body), std::move(parsed.warnings)};
}

// One sheet holding one row of `cells`.
std::string one_row(std::string_view cells) {
    return "<table:table table:name=\"S\"><table:table-row>" + std::string(cells) + "</table:table-row></table:table>";
}

// The attributes go unchanged into the start tag, so one helper makes repeated, spanning, typed
// and styled cells. The text is not escaped and may hold markup.
std::string text_cell(std::string_view text, std::string_view attributes = "") {
    return "<table:table-cell " + std::string(attributes) + "><text:p>" + std::string(text) +
           "</text:p></table:table-cell>";
}

// A stored cell with its text and spans read through its sheet.
using StoredCell = testing::SheetCell;

// Builds the expected side of a comparison. The comments stay empty, and since equality covers
// every member, comparing with such a cell also checks that the stored one has no comments.
StoredCell cell(std::string text, std::uint64_t column, std::uint64_t repeat = 1, std::uint64_t col_span = 1,
                std::uint64_t row_span = 1) {
    return StoredCell{std::move(text), column, repeat, col_span, row_span};
}

// Copies text, spans and comments out of the sheet's storage. The row must belong to that sheet,
// because its cells are resolved through the sheet and mean nothing in another one.
std::vector<StoredCell> row_cells(const OdsSheet& sheet, const OdsRow& row) {
    std::vector<StoredCell> cells;
    for (const OdsCell& stored : row.cells) {
        const OdsCellView view = ods_cell_view(sheet, stored);
        cells.push_back(StoredCell{std::string(view.text), stored.column, stored.repeat, view.col_span, view.row_span,
                                   *view.comments});
    }
    return cells;
}

// A row left out after its cells were read gives back the text and
// details they took: the sheet holds those of its stored cells alone.
void expect_only_stored_cells_held(const OdsSheet& sheet) {
    // The text is rebuilt in the order of rows and cells and must equal the sheet's text exactly,
    // so both leftover bytes of a dropped row and a wrong order show up. A detail of 0 marks a
    // cell without an entry; the number of the others must match the size of the details list.
    std::string text;
    std::size_t details = 0;
    for (const OdsRow& row : sheet.rows)
        for (const OdsCell& stored : row.cells) {
            text += ods_cell_view(sheet, stored).text;
            details += stored.detail > 0 ? 1 : 0;
        }
    EXPECT_EQ(sheet.text, text);
    EXPECT_EQ(sheet.details.size(), details);
}

// The stored cells of the only row of the only sheet, or none.
std::vector<StoredCell> single_row_cells(const Parsed& parsed) {
    // Anything but one sheet with one row gives an empty list, so an unexpected shape fails the
    // caller's comparison instead of reading out of bounds.
    if (parsed.sheets.size() != 1 || parsed.sheets[0].rows.size() != 1)
        return {};
    return row_cells(parsed.sheets[0], parsed.sheets[0].rows[0]);
}

TEST(OdsBody, CellsKeepTheirGridColumns) {
    struct Case {
        std::string_view name;
        std::string cells;
        std::vector<StoredCell> expected;
    };
    // A column is the sum of the repeats of all the cells before it, stored or not. After A at
    // column 0 with three covered cells, E lands at 1 + 3 = 4; after five empty cells, F lands at
    // 5. An unreadable repeat such as "-2" counts as 1, so B lands at 1, but a real 0 takes no
    // column and B stays at 0. Spans do not move later cells; the covered cells do.
    const Case cases[] = {
        {"an empty cell keeps its column", text_cell("A") + "<table:table-cell/>" + text_cell("C"),
         {cell("A", 0), cell("C", 2)}},
        {"an empty cell with a paragraph keeps its column",
         text_cell("A") + "<table:table-cell><text:p/></table:table-cell>" + text_cell("C"),
         {cell("A", 0), cell("C", 2)}},
        {"repeated empty cells advance by their count",
         "<table:table-cell table:number-columns-repeated=\"5\"/>" + text_cell("F"), {cell("F", 5)}},
        {"a repeated text cell is one record",
         text_cell("x", "table:number-columns-repeated=\"3\"") + text_cell("y"), {cell("x", 0, 3), cell("y", 3)}},
        {"covered cells take the columns after a spanning cell",
         text_cell("A", "table:number-columns-spanned=\"2\" table:number-rows-spanned=\"3\"") +
             "<table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell>" + text_cell("C"),
         {cell("A", 0, 1, 2, 3), cell("C", 2)}},
        {"repeated covered cells advance by their count",
         text_cell("A", "table:number-columns-spanned=\"4\"") +
             "<table:covered-table-cell table:number-columns-repeated=\"3\"/>" + text_cell("E"),
         {cell("A", 0, 1, 4), cell("E", 4)}},
        {"a text cell repeated 0 times is dropped and takes no column",
         text_cell("gone", "table:number-columns-repeated=\"0\"") + text_cell("B"), {cell("B", 0)}},
        {"spans that are not numbers give 1, a span of 0 stays",
         text_cell("A", "table:number-columns-spanned=\"abc\" table:number-rows-spanned=\"0\""),
         {cell("A", 0, 1, 1, 0)}},
        {"a repeat that is not a number gives 1",
         "<table:table-cell table:number-columns-repeated=\"-2\"/>" + text_cell("B"), {cell("B", 1)}},
        {"cells in other elements of the row are found",
         "<text:soft-page-break/>" + text_cell("A") + "<table:table-cell/>" + text_cell("C"),
         {cell("A", 0), cell("C", 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(one_row(c.cells));
        EXPECT_EQ(single_row_cells(parsed), c.expected);
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

TEST(OdsBody, CellTextIsTheTypedValueOrTheCollectedText) {
    struct Case {
        std::string_view name;
        std::string cell_xml;
        std::string_view text;
    };
    // A typed value wins over the displayed text if its attribute is present. Numbers are written
    // out with at most 15 significant digits, so 0.1234567890123456 ends in 346, and 1E+020
    // becomes a 1 with twenty zeros. An unreadable float or date is passed on as written, but an
    // unreadable time falls back to the displayed text. Only the exact "true" gives TRUE; any
    // other boolean value present gives FALSE.
    const Case cases[] = {
        {"float", text_cell("1 234,50", "office:value-type=\"float\" office:value=\"1234.5\""), "1234.5"},
        // Without a data style a percentage shows all its digits, a time
        // its hours whole.
        {"percentage", text_cell("25%", "office:value-type=\"percentage\" office:value=\"0.25\""), "25%"},
        {"currency", text_cell("3,00 EUR", "office:value-type=\"currency\" office:value=\"3\""), "3"},
        {"date", text_cell("01/02/24", "office:value-type=\"date\" office:date-value=\"2024-01-02\""), "2024-01-02"},
        {"date and time",
         text_cell("x", "office:value-type=\"date\" office:date-value=\"2024-01-02T08:30:00\""),
         "2024-01-02T08:30:00"},
        {"time", text_cell("12:30", "office:value-type=\"time\" office:time-value=\"PT12H30M\""), "12:30:00"},
        {"time past a day", text_cell("x", "office:value-type=\"time\" office:time-value=\"PT36H15M00S\""),
         "36:15:00"},
        {"float in exponent form", text_cell("x", "office:value-type=\"float\" office:value=\"1E+020\""),
         "100000000000000000000"},
        {"float past 15 digits", text_cell("x", "office:value-type=\"float\" office:value=\"0.1234567890123456\""),
         "0.123456789012346"},
        // Values that do not read: as written, but a time's display says more.
        {"float that does not read", text_cell("x", "office:value-type=\"float\" office:value=\"1,5\""), "1,5"},
        {"date that does not read", text_cell("x", "office:value-type=\"date\" office:date-value=\"2024-01\""),
         "2024-01"},
        {"time that does not read", text_cell("shown", "office:value-type=\"time\" office:time-value=\"P1M\""),
         "shown"},
        {"boolean true", text_cell("WAHR", "office:value-type=\"boolean\" office:boolean-value=\"true\""), "TRUE"},
        {"boolean false", text_cell("x", "office:value-type=\"boolean\" office:boolean-value=\"false\""), "FALSE"},
        {"boolean True is not true", text_cell("x", "office:value-type=\"boolean\" office:boolean-value=\"True\""),
         "FALSE"},
        {"boolean without its value", text_cell("shown", "office:value-type=\"boolean\""), "shown"},
        {"float without its value", text_cell("shown", "office:value-type=\"float\""), "shown"},
        {"string", text_cell("words", "office:value-type=\"string\""), "words"},
        {"type compared byte for byte", text_cell("shown", "office:value-type=\"Float\" office:value=\"1\""),
         "shown"},
        {"a typed cell with a comment gives only its value",
         "<table:table-cell office:value-type=\"float\" office:value=\"7\"><office:annotation>"
         "<dc:creator>Ann</dc:creator><text:p>note</text:p></office:annotation><text:p>7</text:p>"
         "</table:table-cell>",
         "7"},
        {"a typed value with an empty display", "<table:table-cell office:value-type=\"float\" office:value=\"0\"/>",
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cells = single_row_cells(parse(one_row(c.cell_xml)));
        // An unexpected number of sheets or rows also ends here, as single_row_cells then returns
        // an empty list; without this check cells[0] would be read from it.
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].text, c.text);
    }
}

// The style is looked for on the cell first, then as the default of its row, then as the default
// of its column. The first level that names a style decides, even if that style leads to no number
// format.
TEST(OdsBody, TypedCellsShowTheDataStyleOfTheirCellRowOrColumn) {
    OdsNumberStyles styles;
    // The styles are filled in by hand, so the test depends only on how the body parser picks a
    // style and not on the reading of styles. "Default" exists but names no data style, which is
    // what makes it useful for overriding a row.
    styles.data_styles = {{"P2", {core::NumberKind::Percent, 2}},
                          {"P0", {core::NumberKind::Percent, 0}},
                          {"T", {core::NumberKind::TimeOfDay, std::nullopt}}};
    styles.cell_styles = {{"pct2", {"P2", std::nullopt}},
                          {"pct0", {"P0", std::nullopt}},
                          {"clock", {"T", std::nullopt}},
                          {"Default", {std::nullopt, std::nullopt}}};
    // The value 0.125 tells the formats apart: no decimals round it to 13%, two decimals give
    // 12.50%, and no data style gives all its digits, 12.5%.
    const std::string percentage = "office:value-type=\"percentage\" office:value=\"0.125\"";
    // Columns A-B default to pct0 (one element repeated), C to nothing, D
    // on to clock, in a column group; the second row defaults to pct2.
    const std::string xml =
        "<table:table><table:table-column table:number-columns-repeated=\"2\" "
        "table:default-cell-style-name=\"pct0\"/><table:table-column/>"
        "<table:table-column-group><table:table-column table:number-columns-repeated=\"16000\" "
        "table:default-cell-style-name=\"clock\"/></table:table-column-group>"
        "<table:table-row>" +
        text_cell("x", percentage) + text_cell("x", percentage + " table:style-name=\"pct2\"") +
        text_cell("x", percentage) +
        text_cell("x", "office:value-type=\"time\" office:time-value=\"PT36H15M\"") +
        "</table:table-row><table:table-row table:default-cell-style-name=\"pct2\">" +
        text_cell("x", percentage) + text_cell("x", percentage + " table:style-name=\"Default\"") +
        "</table:table-row></table:table>";
    const Parsed parsed = parse(xml, styles);
    ASSERT_EQ(parsed.sheets.size(), 1u);
    ASSERT_EQ(parsed.sheets[0].rows.size(), 2u);
    // The texts are gathered in one list, first row first. In the fourth cell, 36 hours 15 minutes
    // becomes 12:15:00, because the clock style shows the time of day and drops the full day. The
    // first cell of the second row gives 12.50%, so the row's default beats the column's, which
    // would give 13%.
    std::vector<std::string> texts;
    for (const OdsRow& row : parsed.sheets[0].rows)
        for (const StoredCell& stored : row_cells(parsed.sheets[0], row))
            texts.push_back(stored.text);
    // A cell's own style wins, even one naming no data style.
    EXPECT_EQ(texts, (std::vector<std::string>{"13%", "12.50%", "12.5%", "12:15:00", "12.50%", "12.5%"}));
}

TEST(OdsBody, CellTextKeepsParagraphsSpacesAndBreaks) {
    struct Case {
        std::string_view name;
        std::string_view content;
        std::string_view text;
    };
    // A line break is put between paragraphs only where the next one has text, so an empty
    // paragraph adds nothing. Blanks in the cell outside paragraphs are kept: "one", then the line
    // end and two blanks of the markup, then the separating break, then "two" give "one\n  \ntwo".
    // A space count of 0 gives none, while an unreadable count gives one.
    const Case cases[] = {
        {"two paragraphs", "<text:p>one</text:p><text:p>two</text:p>", "one\ntwo"},
        {"an empty paragraph adds no line", "<text:p>one</text:p><text:p/><text:p>two</text:p>", "one\ntwo"},
        {"the blanks between paragraphs are text", "<text:p>one</text:p>\n  <text:p>two</text:p>", "one\n  \ntwo"},
        {"a space element after a link",
         "<text:p><text:a xlink:href=\"http://x\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">link</text:a>"
         "<text:s/>B</text:p>",
         "link B"},
        {"spaces by count", "<text:p>a<text:s text:c=\"3\"/>b</text:p>", "a   b"},
        {"a count of 0 gives none", "<text:p>a<text:s text:c=\"0\"/>b</text:p>", "ab"},
        {"a count that is not a number gives one", "<text:p>a<text:s text:c=\"x\"/>b</text:p>", "a b"},
        {"tab and line break", "<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
        {"spans run together", "<text:p><text:span>a</text:span> <text:span>b</text:span></text:p>", "a b"},
        {"CDATA counts", "<text:p><![CDATA[<raw>]]></text:p>", "<raw>"},
        {"a comment is not the cell's text",
         "<office:annotation><dc:creator>Ann</dc:creator><dc:date>2024-01-02</dc:date>"
         "<text:p>remark</text:p></office:annotation><text:p>own</text:p>",
         "own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cells =
            single_row_cells(parse(one_row("<table:table-cell>" + std::string(c.content) + "</table:table-cell>")));
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].text, c.text);
    }
}

// The author is the same in every annotation, so a comment is told apart by its text, and a leak
// into a cell can be found by looking for one name.
std::string annotation(std::string_view text) {
    return "<office:annotation><dc:creator>Ann</dc:creator><text:p>" + std::string(text) +
           "</text:p></office:annotation>";
}

// The comment that annotation() is read back as. It has no date, as the markup carries none.
OdfComment by_ann(std::string text) { return OdfComment{"Ann", std::nullopt, std::move(text)}; }

// A stored cell keeps its comments; a comment whose cell stores nothing
// stays with the sheet, in order, so no comment is lost with its cell.
TEST(OdsBody, CommentsStayWithTheirCellOrTheSheet) {
    struct Case {
        std::string_view name;
        std::string sheet;
        std::vector<std::vector<OdfComment>> cell_comments;  // of the stored cells, row by row
        std::vector<OdfComment> sheet_comments;
    };
    // In the expected lists, {{}} means one stored cell without comments and {} means no stored
    // cell at all. A comment does not make an empty cell worth storing: the cell is left out and
    // its comment moves to the sheet. On a cell repeated three times the comment is held once, not
    // per copy.
    const Case cases[] = {
        {"on a text cell",
         one_row("<table:table-cell>" + annotation("on A") + "<text:p>A</text:p></table:table-cell>"),
         {{by_ann("on A")}},
         {}},
        {"on a typed cell",
         one_row("<table:table-cell office:value-type=\"float\" office:value=\"7\">" + annotation("on 7") +
                 "<text:p>7</text:p></table:table-cell>"),
         {{by_ann("on 7")}},
         {}},
        {"after the cell's paragraph",
         one_row("<table:table-cell><text:p>A</text:p>" + annotation("late") + "</table:table-cell>"),
         {{by_ann("late")}},
         {}},
        {"on an empty cell beside a text cell",
         one_row(text_cell("A") + "<table:table-cell>" + annotation("empty") + "</table:table-cell>"),
         {{}},
         {by_ann("empty")}},
        {"on the only cell of a row without text",
         one_row("<table:table-cell>" + annotation("alone") + "</table:table-cell>"), {}, {by_ann("alone")}},
        {"on a covered cell",
         one_row(text_cell("A", "table:number-columns-spanned=\"2\"") + "<table:covered-table-cell>" +
                 annotation("covered") + "</table:covered-table-cell>"),
         {{}},
         {by_ann("covered")}},
        {"on a repeated cell, once",
         one_row("<table:table-cell table:number-columns-repeated=\"3\">" + annotation("thrice") +
                 "<text:p>x</text:p></table:table-cell>"),
         {{by_ann("thrice")}},
         {}},
        {"two cells in order",
         one_row("<table:table-cell>" + annotation("one") + "<text:p>A</text:p></table:table-cell>" +
                 "<table:table-cell>" + annotation("two") + annotation("three") +
                 "<text:p>B</text:p></table:table-cell>"),
         {{by_ann("one")}, {by_ann("two"), by_ann("three")}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(c.sheet);
        ASSERT_EQ(parsed.sheets.size(), 1u);
        std::vector<std::vector<OdfComment>> cell_comments;
        for (const OdsRow& row : parsed.sheets[0].rows)
            for (const StoredCell& stored : row_cells(parsed.sheets[0], row)) {
                // The author's name must not end up in the cell's text, which would happen if the
                // annotation were walked like the cell's own content.
                EXPECT_EQ(stored.text.find("Ann"), std::string::npos) << stored.text;
                cell_comments.push_back(stored.comments);
            }
        EXPECT_EQ(cell_comments, c.cell_comments);
        EXPECT_EQ(parsed.sheets[0].comments, c.sheet_comments);
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

// The repeat count of a space element comes from the document and asks here for 100,000 blanks. It
// is cut to the limit without losing the text after it.
TEST(OdsBody, SpacesAreCappedAtOneHundred) {
    const auto cells =
        single_row_cells(parse(one_row("<table:table-cell><text:p>a<text:s text:c=\"100000\"/>b</text:p>"
                                       "</table:table-cell>")));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].text, "a" + std::string(limits::odt_max_spaces, ' ') + "b");
}

TEST(OdsBody, RowsAreKeptWithTheirRepeats) {
    struct Case {
        std::string_view name;
        std::string sheet_body;
        std::vector<std::uint64_t> row_repeats;  // of the stored rows, in order
    };
    // A row is stored only if one of its cells is, and its copies are a count on one record. The
    // empty row repeated 1,048,000 times goes past the row limit of 1,000,000 and still raises no
    // warning, since rows that store nothing are not cut. Header rows and groups are only
    // containers; their rows join the sheet's list in document order.
    const Case cases[] = {
        {"a repeated row is one record",
         "<table:table-row table:number-rows-repeated=\"3\">" + text_cell("x") + "</table:table-row>", {3}},
        {"empty rows cost nothing however repeated",
         "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
         "table:number-columns-repeated=\"16384\"/></table:table-row>",
         {}},
        {"a row repeated 0 times is dropped",
         "<table:table-row table:number-rows-repeated=\"0\">" + text_cell("x") + "</table:table-row>", {}},
        {"rows in header rows and row groups",
         "<table:table-header-rows><table:table-row>" + text_cell("h") +
             "</table:table-row></table:table-header-rows><table:table-row-group><table:table-row>" +
             text_cell("b") + "</table:table-row></table:table-row-group>",
         {1, 1}},
        {"column definitions are not rows",
         "<table:table-column table:number-columns-repeated=\"4\"/><table:table-row>" + text_cell("x") +
             "</table:table-row>",
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse("<table:table>" + c.sheet_body + "</table:table>");
        ASSERT_EQ(parsed.sheets.size(), 1u);
        std::vector<std::uint64_t> repeats;
        for (const OdsRow& row : parsed.sheets[0].rows)
            repeats.push_back(row.repeat);
        EXPECT_EQ(repeats, c.row_repeats);
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

// Empty rows are not stored but still take their places, so a stored row
// knows its sheet row however many empty rows came before it.
TEST(OdsBody, StoredRowsKnowTheirSheetRows) {
    // Has one cell without text, so it stores nothing and moves the rows after it down by one.
    const std::string empty_row = "<table:table-row><table:table-cell/></table:table-row>";
    struct Case {
        std::string_view name;
        std::string sheet_body;
        std::vector<std::uint64_t> first_rows;  // of the stored rows, in order
    };
    // A first row is the sum of the repeats of all the rows before it. One empty row and a
    // thousand more put the next at 1001; a stored row repeated three times and one empty row put
    // it at 3 + 1 = 4. Header rows and groups share one count, so their two empty rows put "b" at
    // 2.
    const Case cases[] = {
        {"rows next to each other", "<table:table-row>" + text_cell("a") + "</table:table-row><table:table-row>" +
                                        text_cell("b") + "</table:table-row>",
         {0, 1}},
        {"an empty row between", "<table:table-row>" + text_cell("a") + "</table:table-row>" + empty_row +
                                     "<table:table-row>" + text_cell("b") + "</table:table-row>",
         {0, 2}},
        {"repeated empty rows count by their repeat",
         empty_row + "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell/></table:table-row>"
                     "<table:table-row>" + text_cell("a") + "</table:table-row>",
         {1001}},
        {"a repeated stored row takes all its rows",
         "<table:table-row table:number-rows-repeated=\"3\">" + text_cell("a") + "</table:table-row>" + empty_row +
             "<table:table-row>" + text_cell("b") + "</table:table-row>",
         {0, 4}},
        {"rows in header rows and groups count alike",
         "<table:table-header-rows>" + empty_row + "</table:table-header-rows><table:table-row-group>" + empty_row +
             "<table:table-row>" + text_cell("b") + "</table:table-row></table:table-row-group>",
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse("<table:table>" + c.sheet_body + "</table:table>");
        ASSERT_EQ(parsed.sheets.size(), 1u);
        std::vector<std::uint64_t> first_rows;
        for (const OdsRow& row : parsed.sheets[0].rows)
            first_rows.push_back(row.first_row);
        EXPECT_EQ(first_rows, c.first_rows);
    }
}

TEST(OdsBody, SheetsKeepTheirPositions) {
    // The first sheet has no text but still takes index 0, so an index into the result is the
    // sheet's position in the document. The element between the tables is not a table and takes no
    // position.
    const Parsed parsed = parse("<table:table><table:table-row><table:table-cell/></table:table-row></table:table>"
                                "<table:named-expressions/>" +
                                one_row(text_cell("second")));
    ASSERT_EQ(parsed.sheets.size(), 2u);
    EXPECT_TRUE(parsed.sheets[0].rows.empty());
    ASSERT_EQ(parsed.sheets[1].rows.size(), 1u);
    EXPECT_EQ(row_cells(parsed.sheets[1], parsed.sheets[1].rows[0]), std::vector<StoredCell>{cell("second", 0)});
}

// The name comes from table:name by namespace, whatever the prefix; a name
// attribute of another namespace is not the sheet's.
TEST(OdsBody, SheetsKeepTheirNames) {
    struct Case {
        const char* name;
        std::string start;
        std::string expected;
    };
    // The name is taken after XML entities are resolved, so &amp; becomes &. A table without a
    // name gives an empty string and no warning.
    const Case cases[] = {
        {"table:name", "<table:table table:name=\"Costs &amp; Fees\">", "Costs & Fees"},
        {"no name", "<table:table>", ""},
        {"another prefix for the table namespace",
         "<table:table xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" t:name=\"Other\">", "Other"},
        {"a name of another namespace", "<table:table style:name=\"ce1\">", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(c.start + "<table:table-row>" + text_cell("x") + "</table:table-row></table:table>");
        ASSERT_EQ(parsed.sheets.size(), 1u);
        EXPECT_EQ(parsed.sheets[0].name, c.expected);
    }
}

TEST(OdsBody, TablesOutsideTheSpreadsheetAreNotSheets) {
    // One table stands in a text element before the spreadsheet and one follows the spreadsheet,
    // which is itself empty. Any sheet in the result would therefore have come from outside it.
    const std::string xml = testing::odf_content_xml("<office:text>" + one_row(text_cell("x")) +
                                                     "</office:text><office:spreadsheet/>" + one_row(text_cell("y")));
    auto result = parse_ods_body(testing::odf_bytes(xml), OdsNumberStyles{}, nullptr);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().empty());
}

TEST(OdsBody, RowLimitCutsTheRepeatThenEndsTheSheet) {
    // The row asks for 1,048,000 copies, more than the limit leaves, so it has to be cut and not
    // dropped.
    const std::string full = "<table:table-row table:number-rows-repeated=\"1048000\">" + text_cell("x") +
                             "</table:table-row>";
    const std::string after = "<table:table-row>" + text_cell("late") + "</table:table-row>";
    // A long first cell makes the file large enough for a cell budget past
    // the row limit.
    const Parsed parsed = parse("<table:table><table:table-row>" + text_cell("first") +
                                text_cell(std::string(260'000, 'p')) + "</table:table-row>" + full + after + after +
                                "</table:table>" + one_row(text_cell("next sheet")));
    ASSERT_EQ(parsed.sheets.size(), 2u);
    const auto& rows = parsed.sheets[0].rows;
    // The two rows after the cut one are not stored, as the limit already ended the sheet.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].repeat, 1u);
    // The first row has taken one place, so of the 1,048,000 copies only 999,999 fit under a limit
    // of 1,000,000.
    EXPECT_EQ(rows[1].repeat, limits::ods_max_rows - 1);
    // The text of the rows that were read and then left out must not stay behind in the sheet.
    expect_only_stored_cells_held(parsed.sheets[0]);
    // The row limit applies to each sheet, so the next one is read as usual.
    EXPECT_EQ(parsed.sheets[1].rows.size(), 1u);
    // The sheet warns once, although its last two rows were lost as well as part of the repeat.
    ASSERT_EQ(parsed.warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(parsed.warnings[0].kind), "ResourceLimit");
    EXPECT_EQ(parsed.warnings[0].message, "row limit (1000000) reached, truncating");
}

TEST(OdsBody, ColumnLimitCutsTheRepeatThenWarnsPerCell) {
    // The first cell alone asks for 20,000 columns against 16,384. The cells after it lie past the
    // edge, two with text and an empty one between them, and the second row shows that the column
    // count starts again at 0.
    const Parsed parsed = parse(
        "<table:table><table:table-row>" + text_cell("x", "table:number-columns-repeated=\"20000\"") +
        text_cell("over") + "<table:table-cell/>" + text_cell("over again") + "</table:table-row><table:table-row>" +
        text_cell("fresh row") + "</table:table-row></table:table>");
    ASSERT_EQ(parsed.sheets.size(), 1u);
    const auto& rows = parsed.sheets[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    // The repeat is cut at the last column, and nothing is stored for the two texts past it.
    EXPECT_EQ(row_cells(parsed.sheets[0], rows[0]), std::vector<StoredCell>{cell("x", 0, limits::ods_max_row_cells)});
    EXPECT_EQ(row_cells(parsed.sheets[0], rows[1]), std::vector<StoredCell>{cell("fresh row", 0)});
    EXPECT_EQ(testing::odf_warning_kinds(parsed.warnings), (std::vector<std::string>{"ResourceLimit", "ResourceLimit"}));
    EXPECT_EQ(parsed.warnings[0].message, "column limit (16384) reached, truncating");
}

TEST(OdsBody, SheetLimitWarnsForEachSheetPast) {
    std::string sheets;
    for (std::uint64_t i = 0; i < limits::ods_max_sheets + 5; ++i)
        sheets += "<table:table><table:table-row><table:table-cell/></table:table-row></table:table>";
    const Parsed parsed = parse(sheets);
    EXPECT_EQ(parsed.sheets.size(), limits::ods_max_sheets);
    // Every sheet past the limit gives its own warning, even though these sheets hold nothing but
    // an empty cell: five too many, five warnings.
    ASSERT_EQ(parsed.warnings.size(), 5u);
    for (const core::Warning& warning : parsed.warnings) {
        EXPECT_EQ(core::warning_kind_name(warning.kind), "ResourceLimit");
        EXPECT_EQ(warning.message, "sheet limit (10000) exceeded, truncating");
    }
}

// Cells and text bytes a parse stores, each copy counted.
struct Stored {
    std::uint64_t cells = 0;
    std::uint64_t text_bytes = 0;
};

// Multiplies out the repeats without expanding them: a row repeated 3 times with a cell repeated 2
// times counts 6 cells and 6 times the cell's text. The products stay small because the parser has
// already cut the repeats to its budget.
Stored stored_totals(const std::vector<OdsSheet>& sheets) {
    Stored totals;
    for (const OdsSheet& sheet : sheets) {
        for (const OdsRow& row : sheet.rows) {
            for (const StoredCell& cell : row_cells(sheet, row)) {
                totals.cells += row.repeat * cell.repeat;
                totals.text_bytes += row.repeat * cell.repeat * cell.text.size();
            }
        }
    }
    return totals;
}

TEST(OdsBody, TheWholeDocumentHasACellBudget) {
    // One sheet asks for 1,048,576 rows of 16,384 cells, about 17 billion copies, from a few
    // hundred bytes of markup.
    const std::string whole_grid = "<table:table><table:table-row table:number-rows-repeated=\"1048576\">" +
                                   text_cell("x", "table:number-columns-repeated=\"16384\"") +
                                   "</table:table-row></table:table>";
    // Long enough that the limit on text bytes is reached well before the limit on cells.
    const std::string long_text(2'000, 'w');
    struct Case {
        std::string_view name;
        std::string sheets;
        std::uint64_t sheet_count;
        Stored expected;
    };
    // An expected total of 0 stands for the budget, which depends on the size of the markup and is
    // worked out in the loop. In the text case a row asks for 5 x 2,000 + 5 bytes, about a billion
    // over all its copies. One 2,000-byte cell per row takes 200,000,000 bytes and fits under
    // 268,435,456; a second would need 400,000,000. So one copy per row is kept, and "after" and
    // the later sheet store nothing.
    const Case cases[] = {
        // A few hundred bytes asking for 10^10 copies per sheet.
        {"cells", [&] {
             std::string sheets;
             for (int i = 0; i < 40; ++i)
                 sheets += whole_grid;
             return sheets;
         }(),
         40, {0, 0}},
        // A hundred thousand rows of 2,000 bytes fit once under the text
        // budget.
        {"text bytes",
         "<table:table><table:table-row table:number-rows-repeated=\"100000\">" +
             text_cell(long_text, "table:number-columns-repeated=\"5\"") + text_cell("after") +
             "</table:table-row></table:table>" + one_row(text_cell("later sheet")),
         2, {100'000, 200'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the sheets are returned even when the budget ran out in the first one; the later
        // ones are just empty.
        const Parsed parsed = parse(c.sheets);
        EXPECT_EQ(parsed.sheets.size(), c.sheet_count);
        // The budget grows with the content part: the grid fills it with
        // copies of its first row.
        const std::uint64_t budget = ods_document_cell_budget(ods_content_xml(c.sheets).size());
        const Stored totals = stored_totals(parsed.sheets);
        // In the grid case each stored cell holds the single byte "x", so the text total equals
        // the cell total and both can be compared with the budget.
        EXPECT_EQ(totals.cells, c.expected.cells ? c.expected.cells : budget);
        EXPECT_EQ(totals.text_bytes, c.expected.text_bytes ? c.expected.text_bytes : budget);
        // The budget is shared by the whole document and reported once, not for each of the forty
        // sheets it cuts.
        ASSERT_EQ(parsed.warnings.size(), 1u);
        EXPECT_EQ(core::warning_kind_name(parsed.warnings[0].kind), "ResourceLimit");
        EXPECT_EQ(parsed.warnings[0].message,
                  core::format("cell budget ({} cells, 268435456 bytes of text) exceeded, stopping expansion", budget));
    }
}

// The budget is the content size times a factor, held between a minimum and a maximum.
TEST(OdsBody, TheCellBudgetFollowsTheContentSize) {
    // Even an empty part gets the minimum, so a small file is not cut for being small.
    EXPECT_EQ(ods_document_cell_budget(0), limits::ods_min_document_cells);
    EXPECT_EQ(ods_document_cell_budget(100'000), 100'000 * limits::ods_cells_per_content_byte);
    // Multiplying this size by a factor above 1 would wrap in 64 bits, so the maximum must be
    // applied without relying on the wrapped product.
    EXPECT_EQ(ods_document_cell_budget(UINT64_MAX), limits::ods_max_document_cells);
}

// The empty columns before a cell count toward the budget as the empty
// fields the page text and tables fill them with: a cell at column 10^18
// would otherwise ask for 10^18 fields.
TEST(OdsBody, EmptyColumnsBeforeACellCountTowardTheBudget) {
    // The empty cell stores nothing itself but moves "far" to a column around 10^18, so the cost
    // only appears when "far" is to be added.
    const std::string far_cell = "<table:table-cell table:number-columns-repeated=\"1000000000000000000\"/>" +
                                 text_cell("far");
    const Parsed parsed = parse(one_row(text_cell("near") + far_cell) + one_row(text_cell("later")));
    ASSERT_EQ(parsed.sheets.size(), 2u);
    ASSERT_EQ(parsed.sheets[0].rows.size(), 1u);
    // The cell before the gap is kept; only the one that would need the gap is left out, and its
    // row stays.
    EXPECT_EQ(row_cells(parsed.sheets[0], parsed.sheets[0].rows[0]), std::vector<StoredCell>{cell("near", 0, 1)});
    // Running out of budget stops storing for the whole document, so the next sheet is empty
    // although its one cell is tiny.
    EXPECT_TRUE(parsed.sheets[1].rows.empty());
    EXPECT_EQ(testing::odf_warning_kinds(parsed.warnings), std::vector<std::string>{"ResourceLimit"});

    // Columns past the 64-bit range stay at its end, and such a gap never fits.
    const Parsed saturated = parse(one_row("<table:table-cell table:number-columns-repeated=\"18446744073709551615\"/>"
                                           "<table:table-cell table:number-columns-repeated=\"9\"/>" +
                                           text_cell("Z")));
    ASSERT_EQ(saturated.sheets.size(), 1u);
    // The first repeat already reaches 2^64 - 1, and adding 9 would wrap to column 8. "Z" would
    // then be stored at a small, wrong column, so the empty row shows that the sum did not wrap.
    EXPECT_TRUE(saturated.sheets[0].rows.empty());
    EXPECT_EQ(testing::odf_warning_kinds(saturated.warnings), std::vector<std::string>{"ResourceLimit"});

    // A gap that fits is stored and counted.
    const Parsed fits = parse(one_row(text_cell("a") + "<table:table-cell table:number-columns-repeated=\"3\"/>" +
                                      text_cell("e")));
    ASSERT_EQ(fits.sheets.size(), 1u);
    // "a" takes column 0 and the gap columns 1 to 3, so "e" stands at 4 without any record for the
    // cells between.
    EXPECT_EQ(row_cells(fits.sheets[0], fits.sheets[0].rows[0]),
              (std::vector<StoredCell>{cell("a", 0, 1), cell("e", 4, 1)}));
    EXPECT_TRUE(fits.warnings.empty());
}

// The writers give every row of a sheet's table as many fields as its
// widest row, so one wide row makes every row that wide: the rows a table
// takes are cut to the document's grid budget, rows times width, the kept
// empty rows between rows with text counted.
TEST(OdsBody, TheTablesTakeNoMoreFieldsThanTheGridBudget) {
    // The limit is taken from the constant and the expected repeats are computed from it, so those
    // cases follow if it changes.
    const std::uint64_t grid = limits::ods_max_document_grid_cells;
    // One stored cell whose span alone makes the row 16,384 columns wide; a span counts toward the
    // width like real cells.
    const std::string wide_row = "<table:table-row>" + text_cell("wide", "table:number-columns-spanned=\"16384\"") +
                                 "</table:table-row>";
    // The text stands at column 16000 after 16,000 empty ones, so the row is 16,001 fields wide.
    const std::string far_row = "<table:table-row><table:table-cell table:number-columns-repeated=\"16000\"/>" +
                                text_cell("far") + "</table:table-row>";
    const std::string y_row = "<table:table-row>" + text_cell("Y") + "</table:table-row>";
    const std::string y_rows = "<table:table-row table:number-rows-repeated=\"1000000000\">" + text_cell("Y") +
                               "</table:table-row>";
    // Stores nothing, but sits between rows with text in some cases, where its thousand rows have
    // to be counted as part of the table.
    const std::string blank_rows = "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell/>"
                                   "</table:table-row>";
    struct Case {
        std::string_view name;
        std::string rows;
        std::vector<std::uint64_t> repeats;  // of the stored rows of the sheet
        bool warned;
    };
    // The cost is the number of rows up to the last stored one times the widest width. After a row
    // 16,384 wide, grid / 16384 rows fit in all, so the repeated row gets one less. With the blank
    // rows the total would be 1,003 rows x 16,384 = 16,433,152 fields, too many, so the last Y is
    // dropped. The wide row after 2,000 narrow ones would need 2,001 x 16,384 and is dropped
    // itself. The final case needs 1,503 x 1,000 = 1,503,000 fields and fits.
    const Case cases[] = {
        {"a span across every column", wide_row + y_rows, {1, grid / 16384 - 1}, true},
        {"a span past the column limit counts as the limit",
         "<table:table-row>" + text_cell("wide", "table:number-columns-spanned=\"1000000000000000000\"") +
             "</table:table-row>" + y_rows,
         {1, grid / 16384 - 1}, true},
        {"a cell after blank columns", far_row + y_rows, {1, grid / 16001 - 1}, true},
        {"kept blank rows count", wide_row + y_row + blank_rows + y_row, {1, 1}, true},
        {"a wide row after many rows is left out",
         "<table:table-row table:number-rows-repeated=\"2000\">" + text_cell("Y") + "</table:table-row>" + wide_row,
         {2000}, true},
        {"a sheet within the budget",
         "<table:table-row>" + text_cell("wide", "table:number-columns-spanned=\"1000\"") + "</table:table-row>" +
             y_row + blank_rows + y_row + "<table:table-row table:number-rows-repeated=\"500\">" + text_cell("Y") +
             "</table:table-row>",
         {1, 1, 1, 500}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse("<table:table>" + c.rows + "</table:table>");
        ASSERT_EQ(parsed.sheets.size(), 1u);
        std::vector<std::uint64_t> repeats;
        for (const OdsRow& row : parsed.sheets[0].rows)
            repeats.push_back(row.repeat);
        EXPECT_EQ(repeats, c.repeats);
        // A dropped row has been read before its cost is known, so this confirms that its text and
        // details were taken back.
        expect_only_stored_cells_held(parsed.sheets[0]);
        // A cut sheet gives exactly one warning and a sheet within the budget gives none.
        EXPECT_EQ(testing::odf_warning_kinds(parsed.warnings),
                  c.warned ? std::vector<std::string>{"ResourceLimit"} : std::vector<std::string>{});
    }
    // The budget is the document's: a sheet after a full one stores nothing.
    const std::string full = "<table:table>" + wide_row + y_rows + "</table:table>";
    const Parsed two = parse(full + one_row(text_cell("later")));
    ASSERT_EQ(two.sheets.size(), 2u);
    EXPECT_TRUE(two.sheets[1].rows.empty());
}

TEST(OdsBody, NoCopyIsMadePerRepeat) {
    // Repeats at the top of the 64-bit range: the products would wrap if
    // they were not checked, and a loop per copy would never end.
    const Parsed parsed = parse("<table:table><table:table-row table:number-rows-repeated=\"18446744073709551615\">" +
                                text_cell("x", "table:number-columns-repeated=\"18446744073709551615\"") +
                                "</table:table-row></table:table>");
    ASSERT_EQ(parsed.sheets.size(), 1u);
    ASSERT_EQ(parsed.sheets[0].rows.size(), 1u);
    // Multiplied without a check, (2^64 - 1) x (2^64 - 1) wraps to 1 in 64 bits and would pass for
    // a single cell.
    const OdsRow& row = parsed.sheets[0].rows[0];
    // The row keeps the copies of it that fit the budget of a small file,
    // one cell each.
    EXPECT_EQ(row.repeat, limits::ods_min_document_cells);
    // The cell's own repeat is cut down to 1, so the budget is spent on many narrow rows rather
    // than on a few wide ones.
    EXPECT_EQ(row_cells(parsed.sheets[0], row), std::vector<StoredCell>{cell("x", 0, 1)});
    EXPECT_EQ(testing::odf_warning_kinds(parsed.warnings), std::vector<std::string>{"ResourceLimit"});
}

// Only the innermost level adds its context to a reader failure, so each case expects exactly one
// entry.
TEST(OdsBody, ReaderFailuresCarryTheContextOfTheirLevel) {
    struct Case {
        std::string_view name;
        std::string xml;
        std::vector<std::string> context;
    };
    // The attribute value has no quotes, which is not well-formed, so the reader fails wherever
    // this element is placed.
    const std::string bad = "<a b=c/>";
    // The faulty element moves inward from case to case: body, sheet, row, cell, comment. The
    // first case fails earlier, as the byte 0xff is never valid in UTF-8 and stops the reader
    // before it starts.
    const Case cases[] = {
        {"not UTF-8", "<x>\xff</x>", {"initializing XML parser for ODS body"}},
        {"body", ods_content_xml(bad), {"parsing ODS body"}},
        {"sheet", ods_content_xml("<table:table>" + bad + "</table:table>"), {"parsing ODS sheet"}},
        {"row", ods_content_xml(one_row(bad)), {"parsing ODS row"}},
        {"cell", ods_content_xml(one_row("<table:table-cell>" + bad + "</table:table-cell>")),
         {"collecting cell text"}},
        // A covered cell is walked like a cell, for its comments.
        {"covered cell",
         ods_content_xml(one_row("<table:covered-table-cell>" + bad + "</table:covered-table-cell>")),
         {"collecting cell text"}},
        {"comment",
         ods_content_xml(one_row("<table:table-cell><office:annotation>" + bad + "</office:annotation>"
                                 "</table:table-cell>")),
         {"parsing office:annotation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The error is returned even without a sink, so a caller that ignores warnings still
        // learns of the failure.
        auto result = parse_ods_body(testing::odf_bytes(c.xml), OdsNumberStyles{}, nullptr);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().context(), c.context);
    }
}

}  // namespace ods_test
}  // namespace zarn::odf

namespace zarn::odf {
namespace ods_test {

// A part given up as it is read loses the memory of the rows behind the
// reader, never what the reader still views: the start tags of the open
// elements, here a row group whose own namespace declaration names the
// rows, which sits pages after the sheet's start tag and before
// megabytes of rows. The sheets are those of a part kept whole.
TEST(OdsBody, AGivenUpPartKeepsWhatTheReaderViews) {
    // At 10,000 bytes it is longer than two pages of 4096, so the two start tags that carry it lie
    // on different pages from the rows.
    const std::string padding(10'000, 'p');
    // The loop is bounded by size, not by a row count: 9 MiB at a few hundred bytes a row gives
    // over 10,000 rows. Each row holds its own number, so a lost, doubled or displaced row changes
    // the result. The rows use the t2 prefix, which can only be resolved as long as the group's
    // start tag is still readable.
    std::string rows;
    for (int row = 0; rows.size() < 9 * 1024 * 1024; ++row)
        rows += "<t2:table-row><t2:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(row) +
                "\"><text:p>" + std::to_string(row) + "</text:p></t2:table-cell>" + text_cell(padding.substr(0, 200)) +
                "</t2:table-row>";
    // The row after the group and the second sheet use the usual prefix again, which shows that
    // reading goes on correctly once the group is closed.
    const std::string xml = ods_content_xml(
        "<table:table table:name=\"S\"><table:table-column table:style-name=\"" + padding + "\"/>" +
        "<table:table-row-group xmlns:t2=\"" + std::string(table_ns) + "\" table:style-name=\"" + padding + "\">" +
        rows + "</table:table-row-group><table:table-row>" + text_cell("after the group") +
        "</table:table-row></table:table>" + one_row(text_cell("next sheet")));
    // The ordinary parser gives the reference result. The checks on it make sure that the part was
    // large and that no limit cut it, as otherwise the comparison below would prove little.
    const Parsed kept = parse(xml);
    ASSERT_EQ(kept.sheets.size(), 2u);
    ASSERT_GT(kept.sheets[0].rows.size(), 10'000u);
    EXPECT_TRUE(kept.warnings.empty());

    // The releasing parser gives up the memory it is handed, so it works on a copy; the string is
    // still needed for its size.
    std::vector<std::uint8_t> content(xml.begin(), xml.end());
    auto sink = std::make_shared<testing::OdfRecordingSink>();
    // The sink is passed as its base type, while `sink` keeps the recording type so that the
    // warnings can be read afterwards.
    std::shared_ptr<core::DiagnosticsSink> shared = sink;
    auto released = parse_ods_body_releasing(content, {}, shared);
    ASSERT_TRUE(released.ok()) << released.error().text();
    ASSERT_EQ(released.value().size(), 2u);
    // The row counts are compared first, so a difference shows as two numbers before the
    // comparison of whole sheets.
    EXPECT_EQ(released.value()[0].rows.size(), kept.sheets[0].rows.size());
    EXPECT_EQ(released.value(), kept.sheets);
    EXPECT_TRUE(sink->warnings.empty());
#ifdef __linux__
    // The rows in the middle of the part were given back.
    const std::size_t middle = xml.size() / 2;
    EXPECT_EQ(std::count(content.begin() + middle, content.begin() + middle + 4096, 0), 4096);
#endif
}

TEST(OdsBody, DrawingPicturesAreListedPerSheet) {
    // The drawing stands in the shapes element before the rows. It has one image with a reference
    // and one without, and the paragraph inside the first must not turn into cell text.
    const Parsed parsed = parse(
        "<table:table table:name=\"A\"><table:shapes><draw:frame><draw:image xlink:href=\"Pictures/a.jpg\">"
        "<text:p/></draw:image></draw:frame><draw:frame><draw:image/></draw:frame></table:shapes>"
        "<table:table-row>" + text_cell("x") + "</table:table-row></table:table>"
        "<table:table table:name=\"B\"><table:table-row>" + text_cell("y") + "</table:table-row></table:table>");
    ASSERT_EQ(parsed.sheets.size(), 2u);
    // The reference is kept as written, and the image without one adds no entry.
    EXPECT_EQ(parsed.sheets[0].image_refs, std::vector<std::string>{"Pictures/a.jpg"});
    // single_row_cells accepts only a result with a single sheet, so the first sheet is wrapped in
    // a Parsed of its own. The drawing must leave "x" at column 0.
    EXPECT_EQ(single_row_cells(Parsed{{parsed.sheets[0]}, {}}), std::vector<StoredCell>{cell("x", 0)});
    EXPECT_TRUE(parsed.sheets[1].image_refs.empty());
    EXPECT_TRUE(parsed.warnings.empty());
}

}  // namespace ods_test
}  // namespace zarn::odf

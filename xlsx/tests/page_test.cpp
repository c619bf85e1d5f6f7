/*
 * Checks how a parsed worksheet becomes text, lines, spans and tables, and how xlsx_load_sheet
 * hands out a view of one. Most tests build a sheet from a few cells and merged ranges, wrap it in
 * a view and compare compact strings. Two ways through the cells are covered: a dense walk over
 * the whole grid, which shows gaps, and a sparse walk over the stored cells, used when the grid is
 * too large. The loading tests work on a document whose cache slots are filled or cleared by hand,
 * since the state of the slot decides what a load does.
 */
#include "xlsx/src/page.h"

#include "xlsx/tests/sheet_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::xlsx {
namespace page_test {

using test::make_sheet;
using test::make_workbook;
using test::text_cell;

// The view of a loaded sheet, as xlsx_load_sheet gives it.
XlsxSheetView view_of(const XlsxWorksheet& sheet) {
    // The view keeps a pointer to the styles, so they must live longer than this call; a plain
    // local would leave the pointer dangling.
    static const XlsxStyles styles;
    XlsxSheetView view;
    // The sheet is borrowed as well: the caller must keep it alive as long as the view is used.
    view.sheet = &sheet;
    view.styles = &styles;
    return view;
}

// The same cells with an extent too large for the dense walks.
XlsxWorksheet as_sparse(XlsxWorksheet sheet) {
    // The parameter is a copy, so the caller's sheet keeps its extent. The cells stay as they are
    // and only the bounds grow, which lets the same content run through both walks.
    sheet.max_row = max_row_index;
    sheet.max_col = max_col_index;
    return sheet;
}

std::string text_of(const XlsxWorksheet& sheet) {
    XlsxSheetView view = view_of(sheet);
    return xlsx_sheet_text(view);
}

// Each row as its cells "text/colspan/rowspan" joined by "|", with a
// leading "H " for a header row.
std::vector<std::string> rows_of(const core::PageTable& table) {
    // For example, a header cell "a" merged over two columns and two rows gives "H a/2/2", and a
    // row without cells gives an empty string, which is not the same as a row with one empty cell,
    // "/1/1".
    std::vector<std::string> rows;
    for (const core::PageTableRow& row : table.rows) {
        std::string line = row.is_header ? "H " : "";
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const core::PageTableCell& cell = row.cells[i];
            line += (i ? "|" : "") + cell.text + "/" + std::to_string(cell.col_span) + "/" +
                    std::to_string(cell.row_span);
        }
        rows.push_back(line);
    }
    return rows;
}

std::vector<core::PageTable> tables_of(const XlsxWorksheet& sheet) {
    XlsxSheetView view = view_of(sheet);
    return xlsx_sheet_tables(view);
}

TEST(XlsxSheetIsDense, GridOfAtMostTwentyMillionPositions) {
    // The bounds are the highest zero-based row and column. They are absent for a sheet without
    // cells, which counts as dense.
    struct Case {
        std::optional<std::uint64_t> max_row;
        std::optional<std::uint64_t> max_col;
        bool dense;
    };
    // The size is (max_row + 1) * (max_col + 1): 999 and 16383 give 1000 * 16384 = 16,384,000. The
    // last two cases guard the arithmetic. UINT64_MAX + 1 wraps to 0, and (UINT64_MAX / 2 + 1) * 4
    // is 2^65, which wraps to 0 too, so an unchecked product would call both sheets small.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true},
        {999, 16383, true},                 // 16,384,000 positions
        {1999, 16383, false},               // 32,768,000
        {19'999'999, 0, true},              // exactly the limit
        {20'000'000, 0, false},
        {UINT64_MAX, 0, false},             // one more row overflows
        {UINT64_MAX / 2, 3, false},         // the product overflows
    };
    for (const Case& c : cases) {
        XlsxWorksheet sheet;
        sheet.max_row = c.max_row;
        sheet.max_col = c.max_col;
        EXPECT_EQ(xlsx_sheet_is_dense(sheet), c.dense) << c.max_row.value_or(0) << "," << c.max_col.value_or(0);
    }
}

TEST(XlsxSheetText, DenseAndSparseWalks) {
    // One sheet with the text expected from each walk; where the two differ, the difference is the
    // point of the case.
    struct Case {
        const char* name;
        XlsxWorksheet sheet;
        const char* dense;
        const char* sparse;
    };
    // A merged range is written as first row, first column, last row, last column, so {0, 0, 0, 1}
    // covers A1 and B1. Covered text is left out but its column still takes a tab, hence "a\t\tc".
    // A row with nothing to show gives a blank line in the dense walk and nothing in the sparse
    // one: "x\n\ny" against "x\ny".
    Case cases[] = {
        {"gap of one column", make_sheet({text_cell(0, 0, "x"), text_cell(0, 2, "y")}), "x\t\ty", "x\t\ty"},
        {"gap of one row", make_sheet({text_cell(0, 0, "x"), text_cell(2, 0, "y")}), "x\n\ny", "x\ny"},
        {"leading empty columns", make_sheet({text_cell(0, 2, "c")}), "\t\tc", "\t\tc"},
        // Dense keeps the first cell at a coordinate; sparse writes both.
        {"repeated coordinate", make_sheet({text_cell(0, 0, "a"), text_cell(0, 0, "b")}), "a", "ab"},
        // Trailing empty entries go; sparse also drops tabs of the text itself.
        {"trailing empties", make_sheet({text_cell(0, 0, "x\t"), text_cell(0, 3, "")}), "x\t", "x"},
        {"covered cell", make_sheet({text_cell(0, 0, "a"), text_cell(0, 1, "b"), text_cell(0, 2, "c")}, {{0, 0, 0, 1}}),
         "a\t\tc", "a\t\tc"},
        {"row of covered cells only",
         make_sheet({text_cell(0, 0, "a"), text_cell(1, 1, "b"), text_cell(2, 0, "c")}, {{0, 0, 1, 1}}), "a\n\nc",
         "a\nc"},
        {"only an empty cell", make_sheet({text_cell(0, 0, "")}), "", ""},
        {"no cells", make_sheet({}), "", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dense text has to be taken first, because the sheet is moved away below. The array
        // is not const for the same reason.
        EXPECT_EQ(text_of(c.sheet), c.dense);
        if (!c.sheet.cells.empty()) {
            EXPECT_EQ(text_of(as_sparse(std::move(c.sheet))), c.sparse);
        }
    }
}

TEST(XlsxSheetText, WideSheetIsWalkedByItsCells) {
    // A1 and XFD2000: 32,768,000 positions.
    XlsxWorksheet sheet = make_sheet({text_cell(0, 0, "a"), text_cell(1999, 16383, "b")});
    // The 1,998 empty rows in between vanish, as the sparse walk visits stored cells. The gap of
    // 16,383 columns before "b" is written as 256 tabs, so one far-off cell cannot blow up the
    // output.
    EXPECT_EQ(text_of(sheet), "a\n" + std::string(256, '\t') + "b");
}

TEST(XlsxSheetLines, KeptCellsOfOneRowShareALine) {
    // "hidden" in B2 is covered by the merge of A2 and B2, and A3 has no text. Neither leads to a
    // line, so just rows 0 and 4 remain.
    XlsxWorksheet sheet = make_sheet(
        {text_cell(0, 0, "a"), text_cell(0, 3, "d"), text_cell(1, 1, "hidden"), text_cell(2, 0, ""),
         text_cell(4, 2, "e")},
        {{1, 0, 1, 1}});
    XlsxSheetView view = view_of(sheet);
    std::vector<core::TextLine> lines = xlsx_sheet_lines(view);
    ASSERT_EQ(lines.size(), 2u);
    // Positions are grid indexes and not measures: the baseline is the row and x is the column, so
    // "d" in column 3 has x = 3.
    EXPECT_EQ(lines[0].baseline, 0.0);
    ASSERT_EQ(lines[0].spans.size(), 2u);
    EXPECT_EQ(lines[0].spans[0].text, "a");
    EXPECT_EQ(lines[0].spans[1].text, "d");
    EXPECT_EQ(lines[0].spans[1].x, 3.0);
    EXPECT_EQ(lines[1].baseline, 4.0);
    ASSERT_EQ(lines[1].spans.size(), 1u);
    EXPECT_EQ(lines[1].spans[0].text, "e");
    // The three rows without a line before this one do not mark it as set apart.
    EXPECT_FALSE(lines[1].set_apart);
}

TEST(XlsxSheetSpans, OnePerCellWithTextCoveredIncluded) {
    XlsxWorksheet sheet =
        make_sheet({text_cell(0, 0, "a"), text_cell(0, 1, ""), text_cell(1, 1, "b")}, {{0, 0, 1, 1}});
    // The function receives the cells without the merged ranges, so it cannot know that "b" is
    // covered by A1:B2 and returns it. Only the empty text of B1 is skipped.
    std::vector<core::TextSpan> spans = xlsx_sheet_spans(sheet.cells);
    ASSERT_EQ(spans.size(), 2u);
    core::TextSpan expected;
    expected.text = "b";
    expected.x = 1;
    expected.y = 1;
    // Comparing the whole span also checks that fields not set above keep their defaults.
    EXPECT_EQ(spans[1], expected);
    EXPECT_EQ(spans[1].advance_scale, 1.0);
    EXPECT_EQ(spans[0].text, "a");
}

TEST(XlsxSheetTables, DenseWalk) {
    struct Case {
        const char* name;
        XlsxWorksheet sheet;
        std::vector<std::string> rows;
        std::uint64_t num_columns;
        std::uint64_t header_rows;
    };
    // Spans count towards the columns: one cell that spans two gives 2. In the case with merged
    // rows, the range {1, 0, 2, 1} starts in A2, so row 1 has that cell with 2/2 plus an empty one
    // in column C. In row 2 the first two positions are covered and the one in column C is left.
    Case cases[] = {
        {"gap of one column", make_sheet({text_cell(0, 0, "x"), text_cell(0, 2, "y")}), {"H x/1/1|/1/1|y/1/1"}, 3, 1},
        {"gap of one row", make_sheet({text_cell(0, 0, "x"), text_cell(2, 0, "y")}), {"H x/1/1", "", "y/1/1"}, 1, 1},
        {"merge over one stored cell", make_sheet({text_cell(0, 0, "a")}, {{0, 0, 1, 1}}), {"H a/2/2"}, 2, 1},
        // B2 is covered, so row 1 has no cell and is dropped as a trailing row.
        {"merge with a covered stored cell", make_sheet({text_cell(0, 0, "a"), text_cell(1, 1, "b")}, {{0, 0, 1, 1}}),
         {"H a/2/2"}, 2, 1},
        // Rows 1 and 2 hold no stored cell but lie in a region, so they get cells.
        {"merged rows without stored cells",
         make_sheet({text_cell(0, 0, "a"), text_cell(3, 2, "d")}, {{1, 0, 2, 1}}),
         {"H a/1/1|/1/1|/1/1", "/2/2|/1/1", "/1/1", "/1/1|/1/1|d/1/1"}, 3, 1},
        // A span alone makes row 0 a header; empty text alone does not.
        {"empty first row with a span", make_sheet({text_cell(0, 0, ""), text_cell(1, 0, "x")}, {{0, 0, 0, 1}}),
         {"H /2/1", "x/1/1"}, 2, 1},
        {"empty first row", make_sheet({text_cell(0, 0, ""), text_cell(1, 0, "x")}), {"/1/1", "x/1/1"}, 1, 0},
        {"first of a repeated coordinate", make_sheet({text_cell(0, 0, "a"), text_cell(0, 0, "b")}), {"H a/1/1"}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::PageTable> tables = tables_of(c.sheet);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(rows_of(tables[0]), c.rows);
        EXPECT_EQ(tables[0].num_columns, c.num_columns);
        // Either the first row is a header or there is none, and the count must agree with the "H
        // " mark in the rows.
        EXPECT_EQ(tables[0].header_row_count, c.header_rows);
        // A sheet has no page coordinates, so its table has no bounding box.
        EXPECT_FALSE(tables[0].bbox.has_value());
    }
}

TEST(XlsxSheetTables, SparseWalk) {
    struct Case {
        const char* name;
        XlsxWorksheet sheet;
        std::vector<std::string> rows;
        std::uint64_t num_columns;
    };
    // Without the gaps a row has as many cells as were stored, so x and y in columns 0 and 2 give
    // two columns and not three. The wide sheet gives one, although "b" lies in column 16383. In
    // "repeated coordinate" the first row written is row 3 of the sheet and is no header: the mark
    // depends on the sheet's row 0.
    Case cases[] = {
        {"only stored cells", as_sparse(make_sheet({text_cell(0, 0, "x"), text_cell(0, 2, "y")})), {"H x/1/1|y/1/1"}, 2},
        {"rows without cells left out", as_sparse(make_sheet({text_cell(0, 0, "x"), text_cell(2, 0, "y")})),
         {"H x/1/1", "y/1/1"}, 1},
        {"covered cells skipped, trailing empty row kept",
         as_sparse(make_sheet({text_cell(0, 0, "a"), text_cell(1, 1, "b"), text_cell(2, 1, "")}, {{0, 0, 1, 1}})),
         {"H a/2/2", "/1/1"}, 2},
        {"repeated coordinate", as_sparse(make_sheet({text_cell(3, 0, "a"), text_cell(3, 0, "b")})),
         {"a/1/1|b/1/1"}, 2},
        {"wide sheet", make_sheet({text_cell(0, 0, "a"), text_cell(1999, 16383, "b")}), {"H a/1/1", "b/1/1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::PageTable> tables = tables_of(c.sheet);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(rows_of(tables[0]), c.rows);
        EXPECT_EQ(tables[0].num_columns, c.num_columns);
    }
}

TEST(XlsxSheetTables, NoTableWithoutText) {
    // The last sheet has a merged range but no text. A span can make a row a header, yet it is not
    // enough to make a table.
    XlsxWorksheet sheets[] = {make_sheet({}), make_sheet({text_cell(0, 0, "")}),
                              make_sheet({text_cell(0, 0, ""), text_cell(4, 2, "")}, {{0, 0, 1, 1}})};
    for (const XlsxWorksheet& sheet : sheets) {
        EXPECT_TRUE(tables_of(sheet).empty());
        XlsxSheetView view = view_of(sheet);
        EXPECT_TRUE(xlsx_sheet_lines(view).empty());
        EXPECT_TRUE(xlsx_sheet_spans(sheet.cells).empty());
    }
}

TEST(XlsxLoadSheet, RangeAndMissingPartErrors) {
    XlsxDocument document = make_workbook(3);
    // The index counts from zero, so with three sheets 5 is out of range; the message shows the
    // index as it was passed.
    auto out_of_range = xlsx_load_sheet(document, 5);
    ASSERT_FALSE(out_of_range.ok());
    EXPECT_EQ(out_of_range.error().text(), "sheet 5 out of range (have 3)");

    // make_workbook fills the cache but gives the sheets no data. Clearing the slot forces the
    // load to go back to the part, which is not there. The name "S1" counts from zero and the id
    // "rId2" from one.
    document.sheet_cache[1].reset();
    auto missing = xlsx_load_sheet(document, 1);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "no data for sheet 'S1' (r:id=rId2)");
}

TEST(XlsxLoadSheet, FailedParseNamesTheSheetAndLeavesTheSlotEmpty) {
    XlsxDocument document = make_workbook(1);
    document.sheet_cache[0].reset();
    // The XML ends inside an attribute, so parsing starts and then fails halfway.
    const std::string broken = "<worksheet><sheetData><row><c r=";
    document.sheet_data[0].assign(broken.begin(), broken.end());
    auto loaded = xlsx_load_sheet(document, 0);
    ASSERT_FALSE(loaded.ok());
    // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
    // prefix.
    EXPECT_EQ(loaded.error().text().rfind("parsing sheet 'S0': ", 0), 0u) << loaded.error().text();
    // A half-read sheet must not stay in the cache, or the next load would return it as if it were
    // complete.
    EXPECT_FALSE(document.sheet_cache[0].has_value());
}

TEST(XlsxLoadSheet, HiddenSheetIsReportedOnceWhenFirstLoaded) {
    struct Case {
        SheetVisibility visibility;
        const char* report;
    };
    const Case cases[] = {
        {SheetVisibility::Hidden, "extracting Hidden sheet: S0"},
        {SheetVisibility::VeryHidden, "extracting VeryHidden sheet: S0"},
    };
    for (const Case& c : cases) {
        XlsxDocument document = make_workbook(1);
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        document.diagnostics = sink;
        document.sheets[0].visibility = c.visibility;
        // A cached sheet was reported when it was parsed.
        ASSERT_TRUE(xlsx_load_sheet(document, 0).ok());
        // This load was answered from the cache and must be silent, so the single warning counted
        // further down can only come from the second load.
        EXPECT_TRUE(sink->take_warnings().empty());
        // The report comes before the part is looked at.
        document.sheet_cache[0].reset();
        // The load fails because the sheet has no data, and the report about the hidden sheet is
        // still there afterwards.
        EXPECT_FALSE(xlsx_load_sheet(document, 0).ok());
        std::vector<core::Warning> warnings = sink->take_warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "XlsxHiddenSheet");
        EXPECT_EQ(warnings[0].message, c.report);
        // The level is Info because a hidden sheet is extracted like the others; the report is a
        // notice and not a problem.
        EXPECT_EQ(warnings[0].level, core::WarningLevel::Info);
    }
}

TEST(XlsxLoadSheet, ViewOfACachedSheet) {
    XlsxDocument document = make_workbook(2);
    document.sheet_cache[0] = make_sheet({text_cell(0, 0, "a")});
    document.sheet_rels[0].push_back({"rId1", "t", "x", false});
    // The list is now shorter than the list of sheets. Loading index 1 must check the length and
    // give an empty view instead of reading past the end.
    document.sheet_rels.resize(1);  // the second sheet has no relationships
    auto first = xlsx_load_sheet(document, 0);
    ASSERT_TRUE(first.ok());
    // The view points into the document, at the cache slot and the styles, and copies neither. The
    // document must outlive the view, and the slot must not be cleared while the view is in use.
    EXPECT_EQ(first.value().sheet, &*document.sheet_cache[0]);
    EXPECT_EQ(first.value().styles, &document.styles);
    EXPECT_EQ(first.value().sheet_rels.size(), 1u);
    // Loading leaves the merge index unset.
    EXPECT_FALSE(first.value().merge_index.has_value());
    auto second = xlsx_load_sheet(document, 1);
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second.value().sheet_rels.empty());
}

}  // namespace page_test
}  // namespace zarn::xlsx

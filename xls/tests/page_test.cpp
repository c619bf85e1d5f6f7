/*
 * Checks how an opened workbook turns into sheet views and how a view turns into text, lines,
 * spans and tables. The helpers build a workbook stream, open it through xls_open and keep its
 * sink, because later loads report to the same sink through the document. A test then loads a
 * sheet by index and compares what the xls_sheet functions make of it. The table tests follow the
 * limits on covered positions and filler cells, where a budget passed in is reduced by what the
 * table uses. One test pushes a table into a document and checks how its nodes are numbered.
 */
#include "xls/src/page.h"

#include "xls/src/open.h"

#include "core/src/document/sheet_table.h"
#include "core/src/limits.h"
#include "xls/tests/record_builder.h"
#include "xls/tests/workbook_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace zarn::xls {
namespace page_test {

using test::Bytes;
using test::RecordingSink;
using test::Rec;
using test::TestSheet;

// The sink is shared with the document, so a test can clear it after opening and then read just
// the warnings of a load.
struct Opened {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    XlsDocument document;
};

// Records a failed open and returns a default document instead of stopping: gtest's ASSERT macros
// cannot be used in a function that returns a value.
Opened open_stream(const Bytes& stream) {
    Opened out;
    auto opened = xls_open(test::compound_file("Workbook", stream, {}, stream.size() > 4'000'000 ? 4 : 3), out.sink);
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    if (opened.ok())
        out.document = std::move(opened).value();
    return out;
}

Opened open_sheets(const std::vector<TestSheet>& sheets, const std::vector<Rec>& globals = {}) {
    return open_stream(test::workbook_stream(sheets, globals));
}

XlsSheetView load(const XlsDocument& document, std::size_t index) {
    auto view = xls_load_sheet(document, index);
    EXPECT_TRUE(view.ok()) << view.error().text();
    return view.ok() ? std::move(view).value() : XlsSheetView{};
}

std::string text_of(const XlsSheetView& view) { return xls_sheet_text(view).value(); }

// The format id sits at offset 2 of a 20-byte payload. Cells refer to these records by their order
// in the globals, so the first xf_rec of a list is index 0.
Rec xf_rec(std::uint16_t format_id) {
    Bytes payload = {0, 0};
    test::put_u16(payload, format_id);
    payload.resize(20, 0);
    return {0x00E0, payload};
}

// Id, character count, a zero flag byte for one byte per character, then the code itself.
Rec format_rec(std::uint16_t id, std::string_view code) {
    Bytes payload;
    test::put_u16(payload, id);
    test::put_u16(payload, std::uint16_t(code.size()));
    payload.push_back(0);
    payload.insert(payload.end(), code.begin(), code.end());
    return {0x041E, payload};
}

// A1 = 1, C1 = "x", A3 = TRUE.
const std::vector<Rec> small_sheet = {test::number_rec(0, 0, 1), test::sst_cell_rec(0, 2, 0),
                                      test::bool_rec(2, 0, true)};

TEST(XlsLoadSheet, IndexPastTheWorksheetsFails) {
    Opened opened = open_sheets({{"A", {}, {}}, {"B", {}, {}}}, {test::boundsheet_rec(0, "Chart", 2)});
    // The chart sheet is not counted, so index 2 is already one past the two worksheets.
    auto view = xls_load_sheet(opened.document, 2);
    ASSERT_FALSE(view.ok());
    EXPECT_EQ(view.error().text(), "sheet 2 out of range (workbook has 2 sheets)");
}

TEST(XlsLoadSheet, OffsetPastTheStreamLoadsEmpty) {
    // The bad offset does not keep the workbook from opening: both sheets are listed, and the
    // offset is reported when its sheet is loaded.
    Opened opened = open_sheets({{"Good", {test::number_rec(0, 0, 5)}, {}}, {"Bad", {}, 100'000}});
    ASSERT_EQ(opened.document.sheets.size(), 2u);
    const XlsSheetView view = load(opened.document, 1);
    EXPECT_TRUE(view.cells.cells.empty());
    EXPECT_EQ(text_of(view), "");
    EXPECT_TRUE(xls_sheet_lines(view).value().empty());
    EXPECT_TRUE(xls_sheet_tables(view).value().empty());
    // One warning from the load; asking the empty view for text, lines and tables added none.
    ASSERT_EQ(opened.sink->kinds(), std::vector<std::string>{"sheet_offset_out_of_bounds"});
    EXPECT_EQ(opened.sink->warnings[0].message, "sheet Bad offset 100000 is out of bounds (stream len " +
                                                    std::to_string(opened.document.stream.size()) + ")");
    EXPECT_EQ(text_of(load(opened.document, 0)), "5");
}

// Sheet offsets that land on something other than a readable BOF, with the
// warning each gives.
TEST(XlsLoadSheet, SheetOffsetFaults) {
    const Bytes globals_only = test::workbook_stream({{"S", {}, 0}});
    // The sheet's offset is patched to each position below; the BOUNDSHEET8
    // record is the second record of the stream, its offset field at 24.
    auto with_offset = [](Bytes stream, std::uint32_t offset) {
        for (int k = 0; k < 4; ++k)
            stream[24 + k] = std::uint8_t(offset >> (8 * k));
        return stream;
    };
    // The last four bytes are an EOF record, a header without payload. An offset there finds a
    // complete record of the wrong type.
    const std::uint32_t globals_eof = std::uint32_t(globals_only.size() - 4);
    Bytes stray = globals_only;
    // Two bytes are less than a four-byte record header. The offset points at the first of them,
    // so it lies inside the stream and yet no record can be read.
    stray.insert(stray.end(), {0x01, 0x02});
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<std::string> kinds;
        std::string message;
    };
    const Case cases[] = {
        {"a record other than BOF", with_offset(globals_only, globals_eof), {"sheet_expected_bof"},
         "expected BOF at sheet offset " + std::to_string(globals_eof) + ", got record type 0x000a"},
        {"stray bytes only", with_offset(stray, std::uint32_t(globals_only.size())),
         {"truncated_record_header", "sheet_stream_empty_at_offset"},
         "stream ended at sheet offset " + std::to_string(globals_only.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open_stream(c.stream);
        // Drops what opening the stream reported, so that the list below holds the load's warnings
        // alone.
        opened.sink->warnings.clear();
        const XlsSheetView view = load(opened.document, 0);
        EXPECT_TRUE(view.cells.cells.empty());
        EXPECT_EQ(opened.sink->kinds(), c.kinds);
        ASSERT_FALSE(opened.sink->warnings.empty());
        EXPECT_EQ(opened.sink->warnings.back().message, c.message);
        EXPECT_FALSE(opened.sink->warnings.back().offset);
    }
}

// Past the record reader's header cap the sheet loads empty: at its BOF
// (joined CONTINUE headers count) and inside its cells.
TEST(XlsLoadSheet, HeaderCapEndsTheSheet) {
    struct Case {
        const char* name;
        std::uint16_t filler;  // repeated after the sheet's BOF
        std::string kind;
        std::string prefix;
    };
    const Case cases[] = {
        {"at the BOF", 0x003C, "sheet_bof_read_error", "error reading sheet BOF at offset "},
        {"in the cells", 0x0200, "sheet_cell_parse_error", "error parsing cells for sheet S: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream = test::workbook_stream({{"S", {}, {}}});
        stream.resize(stream.size() - 4);  // the sheet's EOF
        // Together with the sheet's BOF this is one header more than the cap. CONTINUE records
        // join the BOF and exhaust the cap while it is being read; with the other type the BOF is
        // read and the cell parser meets the cap.
        for (std::uint32_t k = 0; k < max_records_per_pass; ++k)
            test::put_header(stream, c.filler, 0);
        Opened opened = open_stream(stream);
        opened.sink->warnings.clear();
        const XlsSheetView view = load(opened.document, 0);
        EXPECT_TRUE(view.cells.cells.empty());
        ASSERT_EQ(opened.sink->kinds(), std::vector<std::string>{c.kind}) << opened.sink->warnings[0].message;
        EXPECT_EQ(opened.sink->warnings[0].message.rfind(c.prefix, 0), 0u) << opened.sink->warnings[0].message;
    }
}

TEST(XlsCellText, EachValueKind) {
    // XF index 0 is General, 1 the date format 14 and 2 the custom format 170.
    Opened opened = open_sheets({{"S", {}, {}}}, {xf_rec(0), xf_rec(14), format_rec(170, "0.00%"), xf_rec(170)});
    const XlsSheetView view = load(opened.document, 0);
    struct Case {
        const char* name;
        XlsCell cell;
        std::optional<std::string> text;
    };
    // The cells are made by hand, with the XF index as their last member. Serial 45322 is 31
    // January 2024 under index 1 but plain digits under index 99, and 0.125 becomes 12.50% under
    // index 2. Empty text gives no value, the same as an empty cell.
    const Case cases[] = {
        {"text", {XlsText{"x"}, 0, 0, 0}, "x"},
        {"empty text", {XlsText{""}, 0, 0, 0}, std::nullopt},
        {"general number", {XlsNumber{12.5}, 0, 0, 0}, "12.5"},
        {"negative zero", {XlsNumber{-0.0}, 0, 0, 0}, "0"},
        {"date format", {XlsNumber{45322}, 0, 0, 1}, "2024-01-31"},
        {"percent format", {XlsNumber{0.125}, 0, 0, 2}, "12.50%"},
        {"XF past the table is General", {XlsNumber{45322}, 0, 0, 99}, "45322"},
        {"true", {XlsBool{true}, 0, 0, 0}, "TRUE"},
        {"false", {XlsBool{false}, 0, 0, 0}, "FALSE"},
        {"error", {XlsError{7}, 0, 0, 0}, "#ERR7"},
        {"empty", {XlsEmpty{}, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xls_cell_text(view, c.cell), c.text);
    }
}

TEST(XlsCellText, The1904SystemShiftsDates) {
    // The 0x0022 record with value 1 selects the 1904 system, in which day 0 is 1 January 1904.
    // The date format is the first XF here, hence index 0 in the cell.
    Opened opened = open_sheets({{"S", {}, {}}}, {{0x0022, {1, 0}}, xf_rec(14)});
    const XlsSheetView view = load(opened.document, 0);
    EXPECT_EQ(xls_cell_text(view, {XlsNumber{0}, 0, 0, 0}), "1904-01-01");
}

TEST(XlsSheetPages, TextLinesSpansAndTableOfASmallSheet) {
    Opened opened = open_sheets({{"S", small_sheet, {}}}, {test::sst_rec({"x"})});
    const XlsSheetView view = load(opened.document, 0);

    // Cells without text leave no trace: no second tab for B1 and no blank line for row 2.
    EXPECT_EQ(text_of(view), "1\tx\nTRUE");

    const std::vector<core::TextLine> lines = xls_sheet_lines(view).value();
    ASSERT_EQ(lines.size(), 2u);
    // The baseline is the sheet row counted from zero, so the empty row leaves a gap from 0 to 2.
    EXPECT_EQ(lines[0].baseline, 0);
    EXPECT_EQ(lines[1].baseline, 2);
    ASSERT_EQ(lines[0].spans.size(), 2u);
    ASSERT_EQ(lines[1].spans.size(), 1u);
    const core::TextSpan& x = lines[0].spans[1];
    EXPECT_EQ(x.text, "x");
    EXPECT_EQ(x.x, 1);  // the ordinal in the row, not the column
    EXPECT_EQ(x.y, 0);
    EXPECT_EQ(x.width, 1);
    EXPECT_EQ(x.font_size, 1);
    EXPECT_EQ(lines[1].spans[0].text, "TRUE");
    EXPECT_EQ(lines[1].spans[0].width, 4);  // bytes of the text
    EXPECT_EQ(lines[1].spans[0].y, 2);

    // Unlike the spans inside lines, these stand at the real column, 2 for C1, and have width 1
    // whatever the length of the text, as TRUE shows.
    const std::vector<core::TextSpan> spans = xls_sheet_spans(view).value();
    ASSERT_EQ(spans.size(), 3u);
    const std::pair<double, double> places[] = {{0, 0}, {2, 0}, {0, 2}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(spans[k].x, places[k].first) << k;
        EXPECT_EQ(spans[k].y, places[k].second) << k;
        EXPECT_EQ(spans[k].width, 1) << k;
    }

    const std::vector<core::PageTable> tables = xls_sheet_tables(view).value();
    ASSERT_EQ(tables.size(), 1u);
    const core::PageTable& table = tables[0];
    EXPECT_EQ(table.num_columns, 3u);
    EXPECT_EQ(table.header_row_count, 0u);
    // The empty row between stays, without cells; each row knows its sheet
    // row.
    ASSERT_EQ(table.rows.size(), 3u);
    auto row_texts = [](const core::PageTableRow& row) {
        std::vector<std::string> out;
        for (const core::PageTableCell& cell : row.cells)
            out.push_back(cell.text);
        return out;
    };
    EXPECT_EQ(row_texts(table.rows[0]), (std::vector<std::string>{"1", "", "x"}));
    EXPECT_TRUE(table.rows[1].cells.empty());
    EXPECT_EQ(row_texts(table.rows[2]), (std::vector<std::string>{"TRUE", "", ""}));
    EXPECT_EQ(table.rows[0].source_row, 1u);
    EXPECT_EQ(table.rows[1].source_row, 2u);
    EXPECT_EQ(table.rows[2].source_row, 3u);

    // A view handed over gives the same table, its texts moved out of it,
    // and draws its empty cells from the budget.
    std::uint64_t filler_budget = 10;
    EXPECT_EQ(xls_sheet_tables(load(opened.document, 0), filler_budget).value(), tables);
    // Three positions had to be filled: B1, B3 and C3. The empty row has no cells and costs
    // nothing, so 10 goes down to 7.
    EXPECT_EQ(filler_budget, 7u);
}

TEST(XlsSheetPages, RowsSortAndKeepDuplicatesInRecordOrder) {
    // Stored out of order, with two records for B2 and a gap of columns.
    Opened opened = open_sheets({{"S",
                                  {test::number_rec(1, 1, 3), test::number_rec(0, 5, 2), test::number_rec(0, 0, 1),
                                   test::number_rec(1, 1, 4), test::number_rec(1, 0, 9)},
                                  {}}});
    const XlsSheetView view = load(opened.document, 0);
    EXPECT_EQ(text_of(view), "1\t2\n9\t3\t4");  // no placeholder for the empty columns
    // Spans follow the records as stored, while lines and text sort by row and column and keep the
    // two B2 values in record order.
    const std::vector<core::TextSpan> spans = xls_sheet_spans(view).value();
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].text, "3");  // record order
    EXPECT_EQ(spans[3].text, "4");
    const std::vector<core::TextLine> lines = xls_sheet_lines(view).value();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].spans.size(), 3u);
    EXPECT_EQ(lines[1].spans[1].text, "3");
    EXPECT_EQ(lines[1].spans[2].text, "4");
    // A grid has one cell per position, so here the two B2 records collapse into one.
    const core::PageTable table = xls_sheet_tables(view).value().at(0);
    EXPECT_EQ(table.rows[1].cells[1].text, "4");  // the later record wins
    EXPECT_EQ(table.num_columns, 6u);
}

// The sheet has a cell record, but its shared string is empty, which counts as no text at all.
TEST(XlsSheetPages, EmptySheetHasNoTextLinesOrTable) {
    Opened opened = open_sheets({{"S", {test::sst_cell_rec(0, 0, 0)}, {}}}, {test::sst_rec({""})});
    const XlsSheetView view = load(opened.document, 0);
    EXPECT_EQ(text_of(view), "");
    EXPECT_TRUE(xls_sheet_lines(view).value().empty());
    EXPECT_TRUE(xls_sheet_spans(view).value().empty());
    EXPECT_TRUE(xls_sheet_tables(view).value().empty());
}

struct CellShape {
    std::string text;
    std::uint64_t col_span;
    std::uint64_t row_span;
    bool operator==(const CellShape&) const = default;
};

std::vector<std::vector<CellShape>> shapes(const core::PageTable& table) {
    std::vector<std::vector<CellShape>> out;
    for (const core::PageTableRow& row : table.rows) {
        out.emplace_back();
        for (const core::PageTableCell& cell : row.cells)
            out.back().push_back({cell.text, cell.col_span, cell.row_span});
    }
    return out;
}

TEST(XlsSheetTables, MergedRanges) {
    using Shapes = std::vector<std::vector<CellShape>>;
    struct Case {
        const char* name;
        std::vector<Rec> cells;
        Shapes rows;
        std::uint64_t num_columns;
    };
    // A range lists its first and last row, then its first and last column. In the first case A1
    // spans two by two, and B2's text is dropped with its row left empty. In the fourth, {0, 0, 0,
    // 2} replaces {0, 0, 0, 1}, which gives a span of 3 and leaves D1 as the next cell. In the
    // last, A3:A4 has no text at its anchor: row 3 stays empty, and A4 is covered, so row 4 begins
    // with the 3 of B4.
    const Case cases[] = {
        {"A1:B2 covers B2",
         {test::number_rec(0, 0, 1), test::number_rec(1, 1, 2), test::merged_rec({{0, 1, 0, 1}})},
         {{{"1", 2, 2}}, {}},
         2},
        {"400 x 400 is too large for a table",
         {test::number_rec(0, 0, 1), test::number_rec(1, 1, 2), test::merged_rec({{0, 399, 0, 399}})},
         {{{"1", 1, 1}, {"", 1, 1}}, {{"", 1, 1}, {"2", 1, 1}}},
         2},
        {"reversed bounds span one",
         {test::number_rec(0, 0, 1), test::number_rec(0, 1, 2), test::merged_rec({{3, 0, 1, 0}})},
         {{{"1", 1, 1}, {"2", 1, 1}}},
         2},
        {"a later range with the same anchor wins",
         {test::number_rec(0, 0, 1), test::number_rec(0, 3, 2),
          test::merged_rec({{0, 0, 0, 1}, {0, 0, 0, 2}})},
         {{{"1", 3, 1}, {"2", 1, 1}}},
         4},
        {"an anchor past the last text column adds no cell",
         {test::number_rec(0, 0, 1), test::number_rec(1, 0, 2), test::merged_rec({{1, 1, 5, 6}})},
         {{{"1", 1, 1}}, {{"2", 1, 1}}},
         1},
        {"rows without text between stay as rows without cells",
         {test::number_rec(0, 0, 1), test::number_rec(0, 1, 2), test::number_rec(3, 1, 3),
          test::merged_rec({{2, 3, 0, 0}})},
         {{{"1", 1, 1}, {"2", 1, 1}}, {}, {}, {{"3", 1, 1}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open_sheets({{"S", c.cells, {}}});
        const XlsSheetView view = load(opened.document, 0);
        const std::vector<core::PageTable> tables = xls_sheet_tables(view).value();
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(shapes(tables[0]), c.rows);
        EXPECT_EQ(tables[0].num_columns, c.num_columns);
    }
}

// Merged ranges mark at most max_covered_cells positions: five ranges of
// 100,000 cells fit, the sixth covers nothing, yet its anchor still spans.
TEST(XlsSheetTables, CoveredPositionsAreBudgeted) {
    std::vector<Rec> cells;
    std::vector<test::Range> ranges;
    for (std::uint16_t k = 0; k < 6; ++k) {
        const std::uint16_t top = std::uint16_t(k * 1000);
        // 100 rows by 1,000 columns make 100,000 positions, and five such ranges use up the
        // budget. The second number lies in the row under the anchor, inside the range, so it
        // shows whether the range covered its positions.
        ranges.push_back({top, std::uint16_t(top + 99), 0, 999});
        cells.push_back(test::number_rec(top, 0, k));
        cells.push_back(test::number_rec(std::uint16_t(top + 1), 0, 10 + k));
    }
    cells.push_back(test::merged_rec(ranges));
    Opened opened = open_sheets({{"S", cells, {}}});
    // Six pairs of rows and five gaps of 998 make 5,002 rows, from 0 to 5001 of the sheet.
    const core::PageTable table = xls_sheet_tables(load(opened.document, 0)).value().at(0);
    // The 998 empty rows after each pair but the last stay.
    ASSERT_EQ(table.rows.size(), 12u + 5 * 998);
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const std::size_t top = k * 1000;  // the table starts at the sheet's first row
        EXPECT_EQ(table.rows[top].source_row, top + 1);
        // The last range runs past the table's last row: its span counts the
        // two rows the table has.
        const std::uint64_t rows = k < 5 ? 100 : 2;
        // The column span stays at 1,000 though column A alone holds text, while the row span is
        // cut to the rows of the table.
        EXPECT_EQ(shapes(table)[top], (std::vector<CellShape>{{std::to_string(k), 1000, rows}}));
        // For k = 5 the budget is spent, so 10 + 5 = 15 stays visible below its anchor; the
        // earlier ones are covered.
        const std::vector<CellShape> below =
            k < 5 ? std::vector<CellShape>{} : std::vector<CellShape>{{"15", 1, 1}};
        EXPECT_EQ(shapes(table)[top + 1], below);
    }
}

// Many large ranges cost no more than the budget: this would run for hours
// if every range marked its positions.
TEST(XlsSheetTables, ManyLargeRangesStayCheap) {
    std::vector<Rec> cells{test::number_rec(0, 0, 1), test::number_rec(999, 99, 2)};
    // 100 records of 1,000 equal ranges, each over 1,000 rows by 100 columns. Marking all of them
    // would touch 10,000,000,000 positions.
    for (int record = 0; record < 100; ++record)
        cells.push_back(test::merged_rec(std::vector<test::Range>(1000, {0, 999, 0, 99})));
    Opened opened = open_sheets({{"S", cells, {}}});
    const XlsSheetView view = load(opened.document, 0);
    // The loader keeps all the ranges, so the saving has to come from building the table.
    ASSERT_EQ(view.cells.merges.size(), 100'000u);
    const core::PageTable table = xls_sheet_tables(view).value().at(0);
    // The 998 empty rows between the two cells stay, so the span covers
    // all 1,000 rows.
    ASSERT_EQ(table.rows.size(), 1000u);
    EXPECT_EQ(shapes(table)[0], (std::vector<CellShape>{{"1", 100, 1000}}));
    // The second number, in the last row and column of the range, is covered.
    EXPECT_TRUE(table.rows[999].cells.empty());
}

// A table with every empty position filled in would hold rows with text
// times columns cells: 20,000 rows reaching column 255 would be 5,120,000.
// Past max_table_filler_cells empty ones each row keeps only its cells with
// text, with their spans, and a covered text stays covered.
TEST(XlsSheetTables, FarRightCellsDoNotFillTheGrid) {
    struct Case {
        const char* name;
        std::uint16_t rows;
        std::size_t first_row_cells;
    };
    // rows x 256 positions less the 2 x rows + 1 texts.
    const Case cases[] = {
        {"dense at the limit", 3'937, 256},  // 999,997 empty cells
        {"sparse past it", 3'938, 2},        // 1,000,251
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rec> cells;
        for (std::uint16_t row = 0; row < c.rows; ++row) {
            cells.push_back(test::number_rec(row, 0, row));
            cells.push_back(test::number_rec(row, 255, 1));
        }
        // Row 0's far cell spans two rows, so row 1's far cell is covered.
        cells.push_back(test::number_rec(1, 255, 2));
        cells.push_back(test::merged_rec({{0, 1, 255, 255}}));
        Opened opened = open_sheets({{"S", cells, {}}});
        const core::PageTable table = xls_sheet_tables(load(opened.document, 0)).value().at(0);
        ASSERT_EQ(table.rows.size(), c.rows);
        // Past the limit the 254 columns without text are dropped, which leaves the two that have
        // some.
        EXPECT_EQ(table.num_columns, c.first_row_cells == 2 ? 2u : 256u);
        const auto& first = table.rows[0].cells;
        ASSERT_EQ(first.size(), c.first_row_cells);
        EXPECT_EQ(first.front().text, "0");
        EXPECT_EQ(first.back().text, "1");
        EXPECT_EQ(first.back().row_span, 2u);
        // Row 1 keeps its first cell; the covered one is gone.
        const auto& second = table.rows[1].cells;
        EXPECT_EQ(second.front().text, "1");
        // One less than the first row in both cases, since the far cell of row 1 is covered.
        EXPECT_EQ(second.size(), c.first_row_cells == 2 ? 1u : 255u);
        EXPECT_EQ(table.rows.back().cells.back().text, "1");
    }
}

// Past the budget for every column, a table keeps the columns that hold
// some text, so a value stays under the others of its column; past that
// too, each row keeps only its own cells.
TEST(XlsSheetTables, PastTheBudgetOnlyColumnsWithTextStay) {
    struct Case {
        const char* name;
        std::uint64_t budget;
        std::vector<std::vector<std::string>> rows;
        std::uint64_t budget_left;
    };
    // Two rows of 201 columns have 402 positions, 3 of them with text: 399 fillers fit in 400 and
    // leave 1. The three columns with text make 6 positions and 3 fillers, so 10 falls to 7. A
    // budget of 2 is enough for neither, so the rows keep their own cells and nothing is drawn.
    const Case cases[] = {
        {"every column", 400, {}, 1},
        {"columns with text", 10, {{"1", "", "3"}, {"", "2", ""}}, 7},
        {"own cells", 2, {{"1", "3"}, {"2"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open_sheets({{"S",
                                      {test::number_rec(0, 0, 1), test::number_rec(0, 200, 3),
                                       test::number_rec(1, 100, 2)},
                                      {}}});
        // A copy, because the call lowers the budget it is given.
        std::uint64_t budget = c.budget;
        const core::PageTable table = xls_sheet_tables(load(opened.document, 0), budget).value().at(0);
        std::vector<std::vector<std::string>> rows;
        for (const core::PageTableRow& row : table.rows) {
            auto& texts = rows.emplace_back();
            for (const core::PageTableCell& cell : row.cells)
                texts.push_back(cell.text);
        }
        // An empty list stands for the full grid, too wide to write out; its width of 201 comes
        // from the last text at column index 200.
        if (c.rows.empty()) {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].size(), 201u);
        } else {
            EXPECT_EQ(rows, c.rows);
        }
        EXPECT_EQ(budget, c.budget_left);
    }
    // The budget grows with the given number of bytes between a lower and an upper bound. The
    // largest 64-bit argument has to give the upper bound, so the product must not wrap around.
    EXPECT_EQ(xls_table_filler_budget(0), min_table_filler_cells);
    EXPECT_EQ(xls_table_filler_budget(50'000), 50'000 * table_filler_cells_per_byte);
    EXPECT_EQ(xls_table_filler_budget(UINT64_MAX), max_table_filler_cells);
}

// The identifiers of a pushed table in the order they were handed out:
// the table, then each row followed by its cells, each cell by its
// paragraph and text.
std::vector<core::NodeId> pushed_ids(const core::Document& document) {
    std::vector<core::NodeId> ids;
    for (const core::Block& block : document.content) {
        const auto* table = std::get_if<core::TableBlock>(&block.value);
        if (!table)
            continue;
        ids.push_back(table->id);
        core::for_each_table_row(table->table, [&](const core::TableRow& row) {
            ids.push_back(row.id);
            for (const core::TableCell& cell : row.cells) {
                ids.push_back(cell.id);
                // An empty cell, too, is expected to hold a paragraph that starts with a text;
                // without them at or std::get would throw.
                const auto& paragraph = std::get<core::ParagraphBlock>(cell.content.at(0).value);
                ids.push_back(paragraph.id);
                ids.push_back(std::get<core::TextInline>(paragraph.content.at(0).value).id);
            }
        });
    }
    return ids;
}

TEST(XlsPushSheetTable, NumbersNodesInOrderUpToTheLimit) {
    Opened opened = open_sheets({{"S", small_sheet, {}}}, {test::sst_rec({"x"})});
    // The table, two rows of three cells and the empty row between them.
    constexpr std::uint64_t needed = 1 + 2 * (1 + 3 * 3) + 1;
    constexpr std::uint64_t last = core::limits::max_node_id;
    struct Case {
        const char* name;
        std::uint64_t first;
        bool fits;
    };
    // A pushed cell takes three identifiers (cell, paragraph, text), so needed is 1 + 2 * 10 + 1 =
    // 22. Starting at last - 21 ends exactly on the last one; starting one later leaves 21.
    // Starting at last gives the table its identifier and the first row none.
    const Case cases[] = {
        {"from zero", 0, true},
        {"the last identifier used", last + 1 - needed, true},
        {"one short, in the middle of a row", last + 2 - needed, false},
        {"out before the first row", last, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = core::new_document();
        document.next_node_id = c.first;
        // Budget, document and view are made anew for each case, since the push draws on the
        // first, fills the second and takes over the third.
        std::uint64_t budget = max_table_filler_cells;
        auto pushed = xls_push_sheet_table(load(opened.document, 0), budget, document);
        ASSERT_EQ(pushed.ok(), c.fits);
        if (!c.fits) {
            EXPECT_EQ(pushed.error().text(), "NodeId allocation limit exceeded");
            // Every identifier up to the limit was handed out on the way.
            EXPECT_EQ(document.next_node_id, last + 1);
            continue;
        }
        EXPECT_EQ(document.next_node_id, c.first + needed);
        std::vector<core::NodeId> expected(needed);
        std::iota(expected.begin(), expected.end(), c.first);
        EXPECT_EQ(pushed_ids(document), expected);
    }
}

// The container has no summary stream, so title and author stay unset; the page count is the
// number of worksheets.
TEST(XlsMetadata, IsACopyOfTheOpenedMetadata) {
    Opened opened = open_sheets({{"A", {}, {}}, {"B", {}, {}}, {"C", {}, {}}});
    const core::DocumentMetadata metadata = xls_metadata(opened.document);
    EXPECT_EQ(metadata.page_count, 3u);
    EXPECT_FALSE(metadata.title);
    EXPECT_FALSE(metadata.author);
}

}  // namespace page_test
}  // namespace zarn::xls

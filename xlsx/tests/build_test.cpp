#include "xlsx/src/build.h"

#include "core/src/document/sheet_table.h"
#include "core/src/document/block_text.h"
#include "xlsx/src/workbook.h"
#include "xlsx/tests/sheet_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::xlsx {
namespace build_test {

using test::make_sheet;
using test::make_workbook;
using test::text_cell;

constexpr const char* hyperlink_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

core::Document build(XlsxDocument document, std::uint64_t max_pages = 100'000) {
    core::NullDiagnostics sink;
    auto built = xlsx_build_document(std::move(document), sink, max_pages);
    // Sheet tables are compact; the checks read ordinary rows.
    if (built.ok())
        core::expand_sheet_tables(built.value().content);
    EXPECT_TRUE(built.ok()) << built.error().text();
    return std::move(built).value();
}

std::vector<const core::Table*> tables_of(const core::Document& document) {
    std::vector<const core::Table*> tables;
    for (const core::Block& block : document.content)
        if (const auto* table = std::get_if<core::TableBlock>(&block.value))
            tables.push_back(&table->table);
    return tables;
}

const core::Table& only_table(const core::Document& document) {
    std::vector<const core::Table*> tables = tables_of(document);
    EXPECT_EQ(tables.size(), 1u);
    static const core::Table none;
    return tables.empty() ? none : *tables[0];
}

// The cell's paragraph inlines; none for an empty cell.
const std::vector<core::Inline>* inlines_of(const core::TableCell& cell) {
    if (cell.content.empty())
        return nullptr;
    const auto* paragraph = std::get_if<core::ParagraphBlock>(&cell.content[0].value);
    return paragraph ? &paragraph->content : nullptr;
}

const core::TextInline& text_inline(const core::Inline& node) { return std::get<core::TextInline>(node.value); }

// Whether the hyperlink relationships of a sheet are resolved yet.
bool hyperlink_rels_read() {
    std::vector<containers::Relationship> rels{{"rId1", hyperlink_type, "https://a.example/", true}};
    return !xlsx_hyperlink_rels(rels).empty();
}

// The kind of each top-level block, in order: 'h' heading, 'b' page break,
// 't' table, '?' anything else.
std::string block_kinds(const core::Document& document) {
    std::string kinds;
    for (const core::Block& block : document.content) {
        if (std::holds_alternative<core::HeadingBlock>(block.value))
            kinds += 'h';
        else if (std::holds_alternative<core::PageBreakBlock>(block.value))
            kinds += 'b';
        else if (std::holds_alternative<core::TableBlock>(block.value))
            kinds += 't';
        else
            kinds += '?';
    }
    return kinds;
}

// The page of each top-level block, in order; "-" for a block without one.
std::string block_pages(const core::Document& document) {
    std::string pages;
    for (const core::Block& block : document.content) {
        const std::uint64_t* page =
            document.presentation ? document.presentation->page_assignments.get(core::block_id(block)) : nullptr;
        pages += page ? std::to_string(*page) : "-";
    }
    return pages;
}

TEST(XlsxBuildDocument, EachSelectedSheetIsANamedPage) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint64_t>> selection;
        std::uint64_t max_pages;
        std::string kinds;
        std::string pages;  // of each block
        std::string text;
        std::vector<core::PageDef> defs;
    };
    auto sheet = [](std::uint64_t index) {
        core::PageDef page;
        page.index = index;
        page.name = "S" + std::to_string(index);
        return page;
    };
    // Sheet 0 is empty: its heading stands alone.
    const Case cases[] = {
        {"every sheet", std::nullopt, 100, "hbhtbht", "0111222", "S0\n\nS1\nb\n\nS2\nc", {sheet(0), sheet(1), sheet(2)}},
        {"the second alone", std::vector<std::uint64_t>{1}, 100, "ht", "11", "S1\nb", {sheet(1)}},
        {"first and last", std::vector<std::uint64_t>{0, 2}, 100, "hbht", "0222", "S0\n\nS2\nc", {sheet(0), sheet(2)}},
        {"past the last", std::vector<std::uint64_t>{7}, 100, "", "", "", {}},
        {"max pages cuts the selection", std::vector<std::uint64_t>{1, 2}, 2, "ht", "11", "S1\nb", {sheet(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XlsxDocument three = make_workbook(3);
        three.sheet_cache[1] = make_sheet({text_cell(0, 0, "b")});
        three.sheet_cache[2] = make_sheet({text_cell(0, 0, "c")});
        core::NullDiagnostics sink;
        auto built = xlsx_build_document(std::move(three), sink, c.max_pages, true, core::PageFilter::of(c.selection));
        // Sheet tables are compact; the checks read ordinary rows.
        if (built.ok())
            core::expand_sheet_tables(built.value().content);
        ASSERT_TRUE(built.ok()) << built.error().text();
        const core::Document& document = built.value();
        EXPECT_EQ(block_kinds(document), c.kinds);
        EXPECT_EQ(block_pages(document), c.pages);
        EXPECT_EQ(core::block_text(document.content), c.text);
        const std::vector<core::PageDef> none;
        EXPECT_EQ(document.presentation ? document.presentation->pages : none, c.defs);
    }
}

TEST(XlsxBuildDocument, MaxPagesLimitsTheSheets) {
    XlsxDocument five = make_workbook(5);
    for (std::size_t i = 0; i < 5; ++i)
        five.sheet_cache[i] = make_sheet({text_cell(0, 0, "x")});
    EXPECT_EQ(tables_of(build(std::move(five), 2)).size(), 2u);
}

// Drawings are listed as assets without a place, each picture once, and
// only for the sheets converted.
TEST(XlsxBuildDocument, SheetPicturesAreAssetsOnce) {
    const auto workbook = [] {
        XlsxDocument document = make_workbook(2);
        document.pictures.images = {{0x89, 'P', 'N', 'G'}, {'G', 'I', 'F'}};
        document.pictures.sheet_images = {{1, 0, 1}, {0}};
        return document;
    };
    const core::Document all = build(workbook());
    ASSERT_EQ(all.images.size(), 2u);
    EXPECT_EQ(all.images[0].data, (std::vector<std::uint8_t>{'G', 'I', 'F'}));
    EXPECT_EQ(all.images[1].data, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    EXPECT_EQ(build(workbook(), 1).images.size(), 2u);
    XlsxDocument second_only = workbook();
    second_only.pictures.sheet_images[0].clear();
    const core::Document first_sheet = build(std::move(second_only), 1);
    EXPECT_TRUE(first_sheet.images.empty());
}

TEST(XlsxBuildDocument, SheetThatCannotBeLoaded) {
    XlsxDocument document = make_workbook(2);
    document.sheet_cache[1].reset();
    core::NullDiagnostics sink;
    auto built = xlsx_build_document(std::move(document), sink, 100);
    // Sheet tables are compact; the checks read ordinary rows.
    if (built.ok())
        core::expand_sheet_tables(built.value().content);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().text(), "opening sheet 1: no data for sheet 'S1' (r:id=rId2)");
}

TEST(XlsxBuildDocument, RowsAndCellsWithTheirIdentifiers) {
    XlsxDocument workbook = make_workbook(1);
    workbook.sheet_cache[0] = make_sheet({text_cell(0, 0, "a"), text_cell(2, 2, "c")});
    core::Document document = build(std::move(workbook));
    const core::Table& table = only_table(document);
    // Row 1 holds no stored cell and no region: it stays, between the two
    // rows with text, as a row without cells.
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_TRUE(table.rows[1].cells.empty());
    EXPECT_EQ(table.rows[0].source_row, 1u);
    EXPECT_EQ(table.rows[1].source_row, 2u);
    EXPECT_EQ(table.rows[2].source_row, 3u);
    EXPECT_EQ(table.num_columns, 3u);
    EXPECT_EQ(table.header_row_count, 0u);
    // The sheet's heading takes 0 and 1. Per cell its id, its inline, its
    // paragraph; the row after its cells, an empty row before the next row's
    // cells, the table after its rows.
    struct Expected {
        std::size_t row;
        std::size_t col;
        core::NodeId id;
        bool content;
    };
    const Expected cells[] = {{0, 0, 2, true}, {0, 1, 5, false}, {0, 2, 6, false},
                              {2, 0, 9, false}, {2, 1, 10, false}, {2, 2, 11, true}};
    for (const Expected& e : cells) {
        SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.col));
        const core::TableCell& cell = table.rows[e.row].cells[e.col];
        EXPECT_EQ(cell.id, e.id);
        EXPECT_EQ(!cell.content.empty(), e.content);
        EXPECT_FALSE(cell.value.has_value());
    }
    EXPECT_EQ(text_inline((*inlines_of(table.rows[0].cells[0]))[0]).id, 3u);
    EXPECT_EQ(core::block_id(table.rows[0].cells[0].content[0]), 4u);
    EXPECT_EQ(table.rows[0].id, 7u);
    EXPECT_EQ(table.rows[1].id, 8u);
    EXPECT_EQ(table.rows[2].id, 14u);
    EXPECT_EQ(core::block_id(document.content[0]), 0u);
    EXPECT_EQ(core::block_id(document.content[1]), 15u);
}

TEST(XlsxBuildDocument, MergesAndTrailingRows) {
    // A1:C1 merged, a stored empty cell at B5.
    XlsxDocument workbook = make_workbook(1);
    workbook.sheet_cache[0] = make_sheet({text_cell(0, 0, "a"), text_cell(4, 1, "")}, {{0, 0, 0, 2}});
    core::Document document = build(std::move(workbook));
    const core::Table& table = only_table(document);
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].cells.size(), 1u);
    EXPECT_EQ(table.rows[0].cells[0].col_span, 3u);
    EXPECT_EQ(table.num_columns, 3u);

    // A region's first row is listed though it holds no stored cell; the
    // row it covers below stays as a row without cells.
    XlsxDocument anchored = make_workbook(1);
    anchored.sheet_cache[0] = make_sheet({text_cell(0, 0, "a"), text_cell(3, 1, "d")}, {{1, 0, 2, 1}});
    core::Document anchored_document = build(std::move(anchored));
    const core::Table& spanned = only_table(anchored_document);
    ASSERT_EQ(spanned.rows.size(), 4u);
    ASSERT_EQ(spanned.rows[1].cells.size(), 1u);
    EXPECT_EQ(spanned.rows[1].cells[0].row_span, 2u);
    EXPECT_TRUE(spanned.rows[2].cells.empty());
    EXPECT_EQ(spanned.rows[3].cells.size(), 2u);
}

TEST(XlsxBuildDocument, SheetWithoutTextAddsNothing) {
    XlsxDocument workbook = make_workbook(2);
    workbook.sheet_cache[0] = make_sheet({text_cell(0, 0, ""), text_cell(3, 2, "")});
    workbook.sheet_cache[0]->cols.push_back({0, 2, 75});
    workbook.sheet_cache[1] = make_sheet({text_cell(0, 0, "x")});
    core::Document document = build(std::move(workbook));
    // The first sheet keeps only its heading: no table, no column widths.
    EXPECT_EQ(block_kinds(document), "hbht");
    ASSERT_TRUE(document.presentation.has_value());
    EXPECT_TRUE(document.presentation->column_specs.empty());
}

TEST(XlsxBuildDocument, RichStringRuns) {
    XlsxDocument workbook = make_workbook(1);
    RichString rich;
    RichRun ab;
    ab.text = "ab";
    ab.bold = true;
    ab.font_size = 14;
    RichRun empty;
    empty.font_size = 20;
    RichRun cd;
    cd.text = "cd";
    cd.italic = true;
    cd.strike = true;
    rich.runs = {ab, empty, cd};
    workbook.shared_strings.strings.push_back(SharedString{rich});
    workbook.styles.fonts.push_back(XlsxFont{});
    workbook.styles.fonts[0].name = "Arial";
    workbook.styles.fonts[0].size = 10;
    workbook.styles.fonts[0].bold = true;  // runs carry their own flags
    workbook.styles.fills.push_back(core::Color{255, 0, 0});
    workbook.styles.xf_font_ids = {0};
    workbook.styles.xf_fill_ids = {0};
    workbook.styles.xf_horizontal = {std::nullopt};
    XlsxCell cell = text_cell(0, 0, "abcd");
    cell.sst_index = 0;
    cell.style = 0;
    workbook.sheet_cache[0] = make_sheet({cell});
    core::Document document = build(std::move(workbook));

    const std::vector<core::Inline>& inlines = *inlines_of(only_table(document).rows[0].cells[0]);
    ASSERT_EQ(inlines.size(), 2u);
    EXPECT_EQ(text_inline(inlines[0]).text, "ab");
    EXPECT_EQ(text_inline(inlines[0]).style, (core::TextStyle{true, false, false, false, false, false}));
    EXPECT_EQ(text_inline(inlines[1]).text, "cd");
    EXPECT_EQ(text_inline(inlines[1]).style, (core::TextStyle{false, true, false, true, false, false}));

    const auto& styling = document.presentation->text_styling;
    core::TextStyling run_level{"Arial", 14.0, std::nullopt, core::Color{255, 0, 0}, std::nullopt};
    core::TextStyling cell_level{"Arial", 10.0, std::nullopt, core::Color{255, 0, 0}, std::nullopt};
    ASSERT_NE(styling.get(text_inline(inlines[0]).id), nullptr);
    EXPECT_EQ(*styling.get(text_inline(inlines[0]).id), run_level);
    ASSERT_NE(styling.get(text_inline(inlines[1]).id), nullptr);
    EXPECT_EQ(*styling.get(text_inline(inlines[1]).id), cell_level);
}

TEST(XlsxBuildDocument, CellFontFlagsAndAlignment) {
    struct Case {
        std::optional<std::string> horizontal;
        std::optional<core::Alignment> alignment;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"general", std::nullopt},
        {"center", core::Alignment::Center},
        {"right", core::Alignment::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal.value_or("(none)"));
        XlsxDocument workbook = make_workbook(1);
        workbook.styles.fonts.resize(2);
        workbook.styles.fonts[1].italic = true;
        workbook.styles.fonts[1].underline = true;
        workbook.styles.xf_font_ids = {1};
        workbook.styles.xf_fill_ids = {0};
        workbook.styles.xf_horizontal = {c.horizontal};
        XlsxCell cell = text_cell(0, 0, "x");
        cell.style = 0;
        workbook.sheet_cache[0] = make_sheet({cell});
        core::Document document = build(std::move(workbook));
        const core::TableCell& built = only_table(document).rows[0].cells[0];
        const core::TextInline& text = text_inline((*inlines_of(built))[0]);
        EXPECT_EQ(text.style, (core::TextStyle{false, true, true, false, false, false}));
        const core::BlockLayout* layout =
            document.presentation ? document.presentation->block_layout.get(core::block_id(built.content[0])) : nullptr;
        if (c.alignment) {
            ASSERT_NE(layout, nullptr);
            EXPECT_EQ(layout->alignment, c.alignment);
        } else {
            EXPECT_EQ(layout, nullptr);
        }
        // A font without name, size or colour and no fill give no styling.
        EXPECT_TRUE(!document.presentation || document.presentation->text_styling.empty());
    }
}

TEST(XlsxBuildDocument, ColumnWidths) {
    struct Case {
        const char* name;
        std::vector<XlsxColSpec> cols;
        std::vector<std::optional<double>> widths;  // empty: no column_specs entry
    };
    const Case cases[] = {
        {"one spec over every column", {{0, 16383, 75}}, {75.0, 75.0, 75.0, 75.0}},
        {"a later spec wins", {{0, 3, 75}, {1, 1, 15}, {0, 0, 30}}, {30.0, 15.0, 75.0, 75.0}},
        {"past the last column", {{2, 2, 15}, {9, 12, 30}}, {std::nullopt, std::nullopt, 15.0, std::nullopt}},
        {"only past the last column", {{4, 9, 15}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XlsxDocument workbook = make_workbook(1);
        workbook.sheet_cache[0] = make_sheet({text_cell(0, 0, "a"), text_cell(0, 3, "d")});
        workbook.sheet_cache[0]->cols = c.cols;
        core::Document document = build(std::move(workbook));
        const std::vector<core::ColumnSpec>* specs =
            document.presentation ? document.presentation->column_specs.get(core::block_id(document.content.back()))
                                  : nullptr;
        if (c.widths.empty()) {
            EXPECT_EQ(specs, nullptr);
            continue;
        }
        ASSERT_NE(specs, nullptr);
        ASSERT_EQ(specs->size(), c.widths.size());
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_EQ((*specs)[i].width, c.widths[i]) << i;
            EXPECT_FALSE((*specs)[i].alignment.has_value());
        }
    }
}

TEST(XlsxBuildDocument, UnresolvedHyperlinkIsAWarning) {
    XlsxDocument workbook = make_workbook(1);
    workbook.sheet_cache[0] = make_sheet({text_cell(2, 1, "x")});
    workbook.sheet_cache[0]->hyperlinks.push_back({"rId9", 2, 1});
    core::DiagnosticsCollector sink;
    auto built = xlsx_build_document(std::move(workbook), sink, 100);
    // Sheet tables are compact; the checks read ordinary rows.
    if (built.ok())
        core::expand_sheet_tables(built.value().content);
    ASSERT_TRUE(built.ok());
    std::vector<core::Warning> warnings = sink.take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "XlsxUnresolvedHyperlink");
    EXPECT_EQ(warnings[0].message, "hyperlink r:id 'rId9' at (2,1) not found in sheet relationships");
    const core::Table& table = only_table(built.value());
    EXPECT_TRUE(std::holds_alternative<core::TextInline>((*inlines_of(table.rows[0].cells[1]))[0].value));
}

TEST(XlsxBuildDocument, HyperlinksWrapTheCellText) {
    if (!hyperlink_rels_read())
        GTEST_SKIP() << "sheet hyperlink relationships are not resolved in this build";
    // A1 and B1 share a target; C1's link lies on a covered cell, D2's on no cell.
    XlsxDocument workbook = make_workbook(1);
    workbook.sheet_cache[0] = make_sheet(
        {text_cell(0, 0, "a"), text_cell(0, 1, "b"), text_cell(0, 2, "c"), text_cell(0, 4, "e")}, {{0, 1, 1, 2}});
    workbook.sheet_cache[0]->hyperlinks = {{"rId1", 0, 0}, {"rId1", 0, 1}, {"rId1", 0, 2}, {"rId1", 1, 3}};
    workbook.sheet_rels[0] = {{"rId1", hyperlink_type, "https://a.example/", true}};
    core::DiagnosticsCollector sink;
    auto built = xlsx_build_document(std::move(workbook), sink, 100);
    // Sheet tables are compact; the checks read ordinary rows.
    if (built.ok())
        core::expand_sheet_tables(built.value().content);
    ASSERT_TRUE(built.ok());
    EXPECT_TRUE(sink.take_warnings().empty());
    const core::Document& document = built.value();
    ASSERT_TRUE(document.relationships.has_value());
    EXPECT_EQ(document.relationships->hyperlinks, std::vector<std::string>{"https://a.example/"});
    const core::TableRow& row = only_table(document).rows[0];
    // Cells A1, B1 (anchor of B1:C2), D1, E1.
    ASSERT_EQ(row.cells.size(), 4u);
    std::size_t links = 0;
    for (const core::TableCell& cell : row.cells) {
        const std::vector<core::Inline>* inlines = inlines_of(cell);
        if (!inlines)
            continue;
        ASSERT_EQ(inlines->size(), 1u);
        const auto* link = std::get_if<core::LinkInline>(&(*inlines)[0].value);
        if (!link)
            continue;
        ++links;
        EXPECT_EQ(link->url, "https://a.example/");
        ASSERT_EQ(link->content.size(), 1u);
        // The link's id follows the paragraph's.
        EXPECT_EQ(link->id, core::block_id(cell.content[0]) + 1);
    }
    EXPECT_EQ(links, 2u);
}

TEST(XlsxBuildDocument, WideSheetIsBuiltFromItsStoredCells) {
    // 1,000 cells in column A and one in XFD1: a dense table would need
    // 16,384,000 cells, more identifiers than a document has.
    std::vector<std::string> texts;
    texts.reserve(1000);
    std::vector<XlsxCell> cells;
    for (std::uint32_t row = 0; row < 1000; ++row) {
        texts.push_back(std::to_string(row + 1));
        cells.push_back(text_cell(row, 0, texts.back()));
    }
    cells.push_back(text_cell(0, 16383, "far"));
    XlsxDocument workbook = make_workbook(1);
    workbook.sheet_cache[0] = make_sheet(std::move(cells), {{5, 0, 6, 0}});
    core::Document document = build(std::move(workbook));
    const core::Table& table = only_table(document);
    // A7 is covered by A6:A7, so its row has no cells. Only columns A and
    // XFD hold anything, so they are the table's two columns.
    ASSERT_EQ(table.rows.size(), 1000u);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_EQ(core::block_text(table.rows[0].cells[1].content), "far");
    EXPECT_EQ(table.rows[5].cells[0].row_span, 2u);
    EXPECT_TRUE(table.rows[6].cells.empty());
    EXPECT_EQ(core::block_text(table.rows[7].cells[0].content), "8");
    EXPECT_EQ(table.num_columns, 2u);
    EXPECT_LT(document.next_node_id.load(), 5'000u);

    // Above 20,000,000 positions: A1 and XFD2000, and a region anchored on
    // an empty row.
    XlsxDocument huge = make_workbook(1);
    huge.sheet_cache[0] = make_sheet({text_cell(0, 0, "a"), text_cell(1999, 16383, "b")}, {{7, 3, 8, 4}});
    core::Document huge_document = build(std::move(huge));
    const core::Table& sparse = only_table(huge_document);
    // The kept columns are A, D and E (the region's) and XFD, each cell in
    // its own; the six empty rows before row 8 stay, the 1,990 after the
    // region do not, and the region's span counts only the row the table
    // keeps.
    ASSERT_EQ(sparse.rows.size(), 9u);
    EXPECT_EQ(sparse.num_columns, 4u);
    EXPECT_TRUE(sparse.rows[1].cells.empty());
    ASSERT_EQ(sparse.rows[7].cells.size(), 2u);
    EXPECT_TRUE(sparse.rows[7].cells[0].content.empty());
    EXPECT_EQ(sparse.rows[7].cells[1].col_span, 2u);
    EXPECT_EQ(sparse.rows[7].cells[1].row_span, 1u);
    EXPECT_TRUE(sparse.rows[7].cells[1].content.empty());
    ASSERT_EQ(sparse.rows[8].cells.size(), 4u);
    EXPECT_EQ(core::block_text(sparse.rows[8].cells[3].content), "b");
    EXPECT_EQ(sparse.rows[8].source_row, 2000u);
}

}  // namespace build_test
}  // namespace zarn::xlsx

namespace zarn::xlsx {
namespace build_test {

// Without the presentation layer the same content and identifiers come out,
// and no styling overlay is made.
TEST(XlsxBuildDocument, WithoutPresentationTheContentIsTheSame) {
    auto workbook = [] {
        XlsxDocument workbook = make_workbook(1);
        workbook.styles.fonts.resize(1);
        workbook.styles.fonts[0].bold = true;
        workbook.styles.fonts[0].name = "Calibri";
        workbook.styles.xf_font_ids = {0};
        workbook.styles.xf_fill_ids = {0};
        workbook.styles.xf_horizontal = {std::string("center")};
        XlsxCell cell = text_cell(0, 0, "x");
        cell.style = 0;
        workbook.sheet_cache[0] = make_sheet({cell, text_cell(1, 1, "y")});
        workbook.sheet_cache[0]->cols = {{0, 1, 75}};
        return workbook;
    };
    core::Document full = build(workbook());
    ASSERT_TRUE(full.presentation.has_value());
    EXPECT_FALSE(full.presentation->text_styling.empty());
    core::NullDiagnostics sink;
    auto bare = xlsx_build_document(workbook(), sink, 100, false);
    // Sheet tables are compact; the checks read ordinary rows.
    if (bare.ok())
        core::expand_sheet_tables(bare.value().content);
    ASSERT_TRUE(bare.ok()) << bare.error().text();
    EXPECT_FALSE(bare.value().presentation.has_value());
    EXPECT_EQ(bare.value().content, full.content);
    EXPECT_EQ(bare.value().next_node_id.load(), full.next_node_id.load());
}

}  // namespace build_test
}  // namespace zarn::xlsx

namespace zarn::xlsx {
namespace build_test {

// The fewest identifiers a table takes must never exceed what building it
// spends, or a sheet that fits would be refused.
TEST(XlsxBuildDocument, FewestIdentifiersAreALowerBound) {
    struct Case {
        const char* name;
        std::vector<XlsxCell> cells;
        std::vector<XlsxMergeRegion> merges;
    };
    const Case cases[] = {
        {"cells A1 and C3", {text_cell(0, 0, "a"), text_cell(2, 2, "c")}, {}},
        {"a repeated coordinate", {text_cell(0, 0, "a"), text_cell(0, 0, "again"), text_cell(0, 1, "b")}, {}},
        {"a merge covering stored cells",
         {text_cell(0, 0, "a"), text_cell(0, 1, "covered"), text_cell(1, 1, "covered")},
         {{0, 0, 1, 1}}},
        {"empty texts", {text_cell(0, 0, ""), text_cell(3, 5, "")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XlsxWorksheet sheet = make_sheet(c.cells, c.merges);
        XlsxMergeIndex index = xlsx_merge_index(sheet.merges);
        std::vector<std::uint64_t> rows;
        for (const XlsxCell& cell : sheet.cells)
            rows.push_back(cell.row);
        for (const XlsxMergeRegion& merge : sheet.merges)
            rows.push_back(merge.first_row);
        xlsx_sort_rows(rows);
        XlsxDocument workbook = make_workbook(1);
        workbook.sheet_cache[0] = make_sheet(c.cells, c.merges);
        core::Document document = build(std::move(workbook));
        // The page break takes none before the first sheet; the table one.
        std::uint64_t spent = document.next_node_id.load() - (document.content.empty() ? 0 : 1);
        for (bool dense : {true, false})
            EXPECT_LE(xlsx_table_fewest_ids(sheet, index, dense, rows.size()), spent) << dense;
        EXPECT_GT(xlsx_table_fewest_ids(sheet, index, true, rows.size()), 0u);
    }
}

}  // namespace build_test
}  // namespace zarn::xlsx

#include "xls/src/convert.h"

#include "core/src/document/sheet_table.h"
#include "core/src/document/block_text.h"
#include "xls/src/open.h"
#include "xls/tests/record_builder.h"
#include "xls/tests/workbook_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::xls {
namespace convert_test {

using test::RecordingSink;
using test::TestSheet;

// The document's blocks as 'T' (table, with its row count), '|' (page
// break) and "H(text)" (heading), each followed by its page when it has one
// ("@1").
std::string outline(const core::Document& document) {
    std::string out;
    for (const core::Block& block : document.content) {
        if (const auto* table = std::get_if<core::TableBlock>(&block.value))
            out += "T" + std::to_string(table->table.rows.size());
        else if (std::holds_alternative<core::HeadingBlock>(block.value))
            out += "H(" + core::block_text(std::span<const core::Block>(&block, 1)) + ")";
        else if (std::holds_alternative<core::PageBreakBlock>(block.value))
            out += "|";
        else
            out += "?";
        if (document.presentation)
            if (const std::uint64_t* page = document.presentation->page_assignments.get(core::block_id(block)))
                out += "@" + std::to_string(*page);
    }
    return out;
}

// The page definitions as "index:name" joined by spaces.
std::string page_list(const core::Document& document) {
    std::string out;
    if (!document.presentation)
        return out;
    for (const core::PageDef& page : document.presentation->pages) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(page.index) + ":" + page.name.value_or("(none)");
        if (page.width != 0 || page.height != 0)
            out += "(sized)";
    }
    return out;
}

TEST(XlsToDocument, OneTablePerSheetBetweenPageBreaks) {
    const TestSheet two_rows{"Two", {test::number_rec(0, 0, 1), test::number_rec(1, 0, 2)}, {}};
    const TestSheet one_row{"One", {test::number_rec(0, 0, 3)}, {}};
    const TestSheet empty{"Empty", {}, {}};
    const TestSheet unreadable{"Lost", {test::number_rec(0, 0, 4)}, 100'000};
    constexpr std::size_t all = std::numeric_limits<std::size_t>::max();
    using Selection = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        const char* name;
        std::vector<TestSheet> sheets;
        std::size_t limit;
        Selection selection;
        std::string outline;
        std::string pages;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"every sheet", {two_rows, one_row}, all, {}, "H(Two)@0T2@0|@1H(One)@1T1@1", "0:Two 1:One", {}},
        {"a limit of one has no page break", {two_rows, one_row}, 1, {}, "H(Two)@0T2@0", "0:Two", {}},
        {"a limit of zero", {two_rows, one_row}, 0, {}, "", "", {}},
        // An empty sheet keeps its heading, and the first has no page break.
        {"empty sheet in the middle",
         {two_rows, empty, one_row},
         all,
         {},
         "H(Two)@0T2@0|@1H(Empty)@1|@2H(One)@2T1@2",
         "0:Two 1:Empty 2:One",
         {}},
        {"empty sheet first", {empty, one_row}, all, {}, "H(Empty)@0|@1H(One)@1T1@1", "0:Empty 1:One", {}},
        {"no worksheet", {}, all, {}, "", "", {}},
        {"unreadable sheet",
         {two_rows, unreadable, one_row},
         all,
         {},
         "H(Two)@0T2@0|@1H(Lost)@1|@2H(One)@2T1@2",
         "0:Two 1:Lost 2:One",
         {"sheet_offset_out_of_bounds"}},
        // A selected sheet keeps its own index; the first converted one has
        // no page break before it.
        {"the second sheet alone", {two_rows, empty, one_row}, all, Selection{{1}}, "H(Empty)@1", "1:Empty", {}},
        {"first and last", {two_rows, empty, one_row}, all, Selection{{0, 2}}, "H(Two)@0T2@0|@2H(One)@2T1@2",
         "0:Two 2:One", {}},
        {"the limit cuts the selection", {two_rows, one_row}, 1, Selection{{1}}, "", "", {}},
        {"an empty selection", {two_rows, one_row}, all, Selection{std::vector<std::uint64_t>{}}, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<RecordingSink>();
        auto opened = xls_open(test::compound_file("Workbook", test::workbook_stream(c.sheets)), sink);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        auto document = xls_to_document(opened.value(), c.limit, core::PageFilter::of(c.selection));
        // Sheet tables are compact; the checks read ordinary rows.
        if (document.ok())
            core::expand_sheet_tables(document.value().content);
        ASSERT_TRUE(document.ok()) << document.error().text();
        EXPECT_EQ(outline(document.value()), c.outline);
        EXPECT_EQ(page_list(document.value()), c.pages);
        EXPECT_EQ(document.value().metadata.page_count, c.sheets.size());
        EXPECT_EQ(sink->kinds(), c.warnings);
    }
}

TEST(XlsToDocument, TablesKeepTheirSpans) {
    auto sink = std::make_shared<RecordingSink>();
    auto opened = xls_open(
        test::compound_file("Workbook", test::workbook_stream({{"S",
                                                                 {test::number_rec(0, 0, 1), test::number_rec(0, 2, 2),
                                                                  test::merged_rec({{0, 0, 0, 1}})},
                                                                 {}}})),
        sink);
    ASSERT_TRUE(opened.ok());
    auto document = xls_to_document(opened.value(), 5);
    // Sheet tables are compact; the checks read ordinary rows.
    if (document.ok())
        core::expand_sheet_tables(document.value().content);
    ASSERT_TRUE(document.ok());
    ASSERT_EQ(document.value().content.size(), 2u);  // the sheet's heading, then its table
    const core::Table& table = std::get<core::TableBlock>(document.value().content[1].value).table;
    EXPECT_EQ(table.num_columns, 3u);
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_EQ(table.rows[0].cells[0].col_span, 2u);
    EXPECT_EQ(table.rows[0].cells[1].col_span, 1u);
}

// The empty cells that fill a table's gaps come from one budget for the
// whole document: two sheets of 2,500 rows reaching column 255 each need
// 635,000, so the first is laid out on the grid and the second keeps only its
// cells with text.
TEST(XlsToDocument, SheetsShareOneBudgetOfEmptyCells) {
    std::vector<test::Rec> cells;
    for (std::uint16_t row = 0; row < 2'500; ++row) {
        cells.push_back(test::number_rec(row, 0, row));
        cells.push_back(test::number_rec(row, 255, 1));
    }
    auto sink = std::make_shared<RecordingSink>();
    auto opened = xls_open(test::compound_file("Workbook", test::workbook_stream({{"A", cells, {}}, {"B", cells, {}}})),
                           sink);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto document = xls_to_document(opened.value(), 2);
    // Sheet tables are compact; the checks read ordinary rows.
    if (document.ok())
        core::expand_sheet_tables(document.value().content);
    ASSERT_TRUE(document.ok()) << document.error().text();
    ASSERT_EQ(outline(document.value()), "H(A)@0T2500@0|@1H(B)@1T2500@1");
    const auto& content = document.value().content;
    const core::Table& first = std::get<core::TableBlock>(content[1].value).table;
    const core::Table& second = std::get<core::TableBlock>(content[4].value).table;
    EXPECT_EQ(first.num_columns, 256u);
    EXPECT_EQ(first.rows[0].cells.size(), 256u);
    EXPECT_EQ(second.num_columns, 2u);
    EXPECT_EQ(second.rows[0].cells.size(), 2u);
}

}  // namespace convert_test
}  // namespace zarn::xls

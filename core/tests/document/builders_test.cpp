/*
 * Checks the functions that build document blocks from plain text, styled runs and page tables,
 * and the order in which they draw node identifiers. Every document starts its counter at 0, so
 * the tests can name exact identifiers and notice any that is taken in another order or spent on
 * nothing. Further tests cover links and styling recorded beside the content, the identifier
 * limit, and the column and header counts derived from rows.
 */
#include "core/src/document/builders.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::core {
namespace builders_test {

// The node must hold a TextInline: for another kind get_if returns null and there is nothing to
// refer to. The reference is valid as long as the node is.
const TextInline& text_of(const Inline& node) { return *std::get_if<TextInline>(&node.value); }

// Makes one cell per text, each without a bounding box and spanning one column and one row.
PageTableRow row_of(std::initializer_list<const char*> texts, bool is_header = false) {
    PageTableRow row;
    row.is_header = is_header;
    for (const char* text : texts)
        row.cells.push_back(PageTableCell{std::nullopt, text, 1, 1});
    return row;
}

// The call to alloc_node_id uses up 0, so the paragraph must get 1 and its text 2. Empty text
// still produces a text inline, not an empty paragraph.
TEST(Builders, ParagraphTakesItsIdentifierBeforeItsText) {
    Document document = new_document();
    (void)alloc_node_id(document);
    auto block = paragraph_from_text(document, "");
    ASSERT_TRUE(block.ok());
    const auto* paragraph = std::get_if<ParagraphBlock>(&block.value().value);
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->id, 1u);
    ASSERT_EQ(paragraph->content.size(), 1u);
    EXPECT_EQ(text_of(paragraph->content[0]), (TextInline{2, "", TextStyle{}}));
}

// On an empty document the call succeeds, yet it adds no block and spends no identifier. Once
// there is content each call adds a break, even directly after another one.
TEST(Builders, PageBreakOnlyAfterContent) {
    Document document = new_document();
    ASSERT_TRUE(push_page_break(document).ok());
    EXPECT_TRUE(document.content.empty());
    EXPECT_EQ(document.next_node_id.load(), 0u);

    // The paragraph and its text take 0 and 1, which is why the two breaks below are expected at 2
    // and 3.
    document.content.push_back(paragraph_from_text(document, "a").value());
    ASSERT_TRUE(push_page_break(document).ok());
    ASSERT_TRUE(push_page_break(document).ok());  // the last block is not looked at
    ASSERT_EQ(document.content.size(), 3u);
    EXPECT_EQ(document.content[1], Block{PageBreakBlock{2}});
    EXPECT_EQ(document.content[2], Block{PageBreakBlock{3}});
}

// A section without children is not added and spends no identifier. Otherwise the children are
// built before the section exists, so the paragraph has 0, its text 1 and the section 2.
TEST(Builders, SectionComesAfterItsChildren) {
    Document document = new_document();
    ASSERT_TRUE(push_section(document, "notes", {}).ok());
    EXPECT_TRUE(document.content.empty());
    EXPECT_EQ(document.next_node_id.load(), 0u);

    std::vector<Block> children;
    children.push_back(paragraph_from_text(document, "n").value());
    ASSERT_TRUE(push_section(document, "notes", std::move(children)).ok());
    ASSERT_EQ(document.content.size(), 1u);
    const auto* section = std::get_if<SectionBlock>(&document.content[0].value);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->id, 2u);
    // The role passed as the string "notes" becomes its own kind, and the text beside the kind
    // stays empty.
    EXPECT_EQ(section->role, (SectionRole{SectionRoleKind::Notes, ""}));
    EXPECT_EQ(section->children.size(), 1u);
}

// One run gives exactly one inline: the text itself or, when a URL is present, a link around it.
// Styling is recorded apart from the content, under the text's identifier, and a run with default
// styling leaves the document without a presentation.
TEST(Builders, StyledRuns) {
    struct Case {
        std::string name;
        StyledRun run;
        bool expect_link;
        bool expect_styling;
    };
    TextStyling font_only;
    // A single field that is set is enough for the styling to be recorded.
    font_only.font_name = "Arial";
    const Case cases[] = {
        {"plain", {TextStyling{}, "t", std::nullopt, TextStyle{}}, false, false},
        {"url without styling", {TextStyling{}, "t", "https://x", TextStyle{true}}, true, false},
        {"font name only", {font_only, "t", std::nullopt, TextStyle{}}, false, true},
        {"empty url still links", {font_only, "", "", TextStyle{}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document document = new_document();
        SeenUrls seen;
        std::vector<Inline> inlines;
        ASSERT_TRUE(push_styled_run(document, seen, inlines, c.run).ok());
        ASSERT_EQ(inlines.size(), 1u);

        // The text is numbered first in both forms, so it has identifier 0 with or without a link
        // around it.
        TextInline expected_text{0, std::string(c.run.text), c.run.style};
        if (c.expect_link) {
            const auto* link = std::get_if<LinkInline>(&inlines[0].value);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->id, 1u);  // the link is numbered after its text
            EXPECT_EQ(link->url, *c.run.url);
            ASSERT_EQ(link->content.size(), 1u);
            EXPECT_EQ(text_of(link->content[0]), expected_text);
            // Presence of the URL, not its content, decides whether a link is made. An empty URL
            // still makes one, but it is not registered among the relationships.
            bool registered = !c.run.url->empty();
            EXPECT_EQ(document.relationships.has_value(), registered);
        } else {
            EXPECT_EQ(text_of(inlines[0]), expected_text);
            EXPECT_FALSE(document.relationships.has_value());
        }
        EXPECT_EQ(document.presentation.has_value(), c.expect_styling);
        if (c.expect_styling) {
            const TextStyling* styling = document.presentation->text_styling.get(0);
            ASSERT_NE(styling, nullptr);  // always the text inline's entry, never the link's
            EXPECT_EQ(styling->font_name, std::optional<std::string>("Arial"));
        }
    }
}

// Both runs become inlines of their own, while their common URL is listed once. The same SeenUrls
// goes to both calls.
TEST(Builders, StyledRunRegistersEachUrlOnce) {
    Document document = new_document();
    SeenUrls seen;
    std::vector<Inline> inlines;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(push_styled_run(document, seen, inlines, {TextStyling{}, "t", "u", TextStyle{}}).ok());
    EXPECT_EQ(inlines.size(), 2u);
    EXPECT_EQ(document.relationships->hyperlinks, std::vector<std::string>{"u"});
}

// Identifiers are drawn depth first, each cell with its content before the next cell. The table
// has 0 and its row 1; the first cell, its paragraph and its text have 2, 3 and 4, and the second
// cell's have 5, 6 and 7. An empty cell text takes its identifiers like any other.
TEST(Builders, TableRowsTakeIdentifiersRowThenCellThenParagraphThenText) {
    Document document = new_document();
    std::vector<PageTable> tables(1);
    tables[0].rows.push_back(row_of({"a", ""}, true));
    tables[0].num_columns = 7;  // copied as given, even when wrong
    tables[0].header_row_count = 1;
    tables[0].may_continue_to_next = true;  // not carried over
    ASSERT_TRUE(push_table_blocks(document, tables).ok());

    ASSERT_EQ(document.content.size(), 1u);
    const auto* block = std::get_if<TableBlock>(&document.content[0].value);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->id, 0u);
    EXPECT_EQ(block->table.num_columns, 7u);
    EXPECT_EQ(block->table.header_row_count, 1u);
    EXPECT_FALSE(block->table.may_continue_to_next);
    const TableRow& row = block->table.rows.at(0);
    EXPECT_EQ(row.id, 1u);
    EXPECT_TRUE(row.is_header);
    const NodeId expected[][3] = {{2, 3, 4}, {5, 6, 7}};  // cell, paragraph, text
    for (std::size_t c = 0; c < 2; ++c) {
        const TableCell& cell = row.cells.at(c);
        EXPECT_EQ(cell.id, expected[c][0]);
        const auto& paragraph = *std::get_if<ParagraphBlock>(&cell.content.at(0).value);
        EXPECT_EQ(paragraph.id, expected[c][1]);
        EXPECT_EQ(text_of(paragraph.content.at(0)).id, expected[c][2]);
    }
    EXPECT_EQ(text_of(std::get_if<ParagraphBlock>(&row.cells[1].content[0].value)->content[0]).text, "");
}

// Handing the tables over moves their texts and builds the same blocks.
TEST(Builders, MovedTablesGiveTheSameBlocksAsCopiedOnes) {
    // Builds fresh tables on each call, so one set can be kept by name and the other passed as a
    // temporary.
    const auto tables = [] {
        std::vector<PageTable> out(2);
        out[0].rows.push_back(row_of({"a longer text than a short string holds", ""}, true));
        out[1].rows.push_back(row_of({"b"}));
        out[1].num_columns = 1;
        return out;
    };
    Document copied = new_document();
    // Being const, these tables cannot be moved from, and the check after the call shows that
    // their text is still there. The text is long because very short strings are often stored in
    // place, where a move saves nothing.
    const std::vector<PageTable> kept = tables();
    ASSERT_TRUE(push_table_blocks(copied, kept).ok());
    EXPECT_EQ(kept[0].rows[0].cells[0].text, "a longer text than a short string holds");
    Document moved = new_document();
    ASSERT_TRUE(push_table_blocks(moved, tables()).ok());
    EXPECT_EQ(moved.content, copied.content);
    // Equal counters show that both paths also drew the same number of identifiers.
    EXPECT_EQ(moved.next_node_id.load(), copied.next_node_id.load());
}

// The counter starts at 15,999,998. The first table, which has no rows, takes that number and the
// second table takes 15,999,999, so the second table's row is the first to ask for 16,000,000 and
// fails.
TEST(Builders, TableBuildFailingAtTheLimitAppendsNothingHalfBuilt) {
    Document document = new_document();
    std::vector<PageTable> tables(2);
    tables[1].rows.push_back(row_of({"a"}));
    // Room for the first table and the second table's own identifier only.
    document.next_node_id = 16'000'000 - 2;
    auto result = push_table_blocks(document, tables);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "NodeId allocation limit exceeded");
    // The first table stays, as it was complete before the failure; the second is left out
    // altogether, although it already had its identifier.
    EXPECT_EQ(document.content.size(), 1u);
}

// The column count is the largest sum of column spans over the rows: 1+2+1 = 4 beside 1+1 = 2
// gives 4. The header count stops at the first row that is not a header, so header, header, body,
// header gives 2. No rows give 0 for both.
TEST(Builders, NewTableDerivesColumnsAndLeadingHeaders) {
    auto row = [](std::initializer_list<std::uint64_t> spans, bool header) {
        TableRow r;
        r.is_header = header;
        for (auto span : spans)
            r.cells.push_back(TableCell{0, {}, span, 1, std::nullopt});
        return r;
    };
    struct Case {
        std::string name;
        std::vector<TableRow> rows;
        std::uint64_t columns;
        std::uint64_t headers;
    };
    const Case cases[] = {
        {"no rows", {}, 0, 0},
        {"spans 2+1 beside 3", {row({2, 1}, false), row({3}, false)}, 3, 0},
        {"1+2+1 beside 1+1", {row({1, 2, 1}, false), row({1, 1}, false)}, 4, 0},
        {"header header body header", {row({1}, true), row({1}, true), row({1}, false), row({1}, true)}, 1, 2},
        {"header plain header", {row({1}, true), row({1}, false), row({1}, true)}, 1, 1},
        {"all headers", {row({1}, true), row({1}, true)}, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table = new_table(c.rows);
        EXPECT_EQ(table.num_columns, c.columns);
        EXPECT_EQ(table.header_row_count, c.headers);
        EXPECT_FALSE(table.may_continue_from_previous || table.may_continue_to_next);

        // The same rows are rebuilt as page rows, with the same spans and header flags, so that
        // page_table_from_rows is held to the same counts as new_table.
        std::vector<PageTableRow> page_rows;
        for (const auto& r : c.rows) {
            PageTableRow page_row;
            page_row.is_header = r.is_header;
            for (const auto& cell : r.cells)
                page_row.cells.push_back(PageTableCell{std::nullopt, "", cell.col_span, 1});
            page_rows.push_back(page_row);
        }
        PageTable page_table = page_table_from_rows(page_rows, BoundingBox{1, 2, 3, 4});
        EXPECT_EQ(page_table.num_columns, c.columns);
        EXPECT_EQ(page_table.header_row_count, c.headers);
        // The box is the caller's and is passed through unchanged.
        EXPECT_EQ(page_table.bbox, (BoundingBox{1, 2, 3, 4}));
    }
}

}  // namespace builders_test
}  // namespace zarn::core

/*
 * Checks how a page is attached to a document's blocks and how a sheet gets its heading.
 * finish_page takes the index of the page's first top-level block, records page numbers in the
 * presentation layer and adds the page definition there. push_sheet_heading works on the content
 * alone and leaves that layer absent.
 */
#include "core/src/document/page_assign.h"

#include "core/src/document/builders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::core {
namespace page_assign_test {

// Derives the cell's identifier as id + 100 and the row's as id + 200, so table 2 has cell 102 and
// row 202 and nothing in the test clashes.
Block table_block(NodeId id, std::vector<Block> cell_content = {}) {
    TableCell cell;
    cell.id = id + 100;
    cell.content = std::move(cell_content);
    std::vector<TableRow> rows;
    rows.push_back(TableRow{id + 200, {std::move(cell)}, false});
    return Block{TableBlock{id, new_table(std::move(rows))}};
}

Block paragraph_block(NodeId id) { return Block{ParagraphBlock{id, {}}}; }

// The page of each node, or nothing.
std::optional<std::uint64_t> page_of(const Document& document, NodeId id) {
    // A document without a presentation layer reads the same as a node without a page, so callers
    // need not tell them apart.
    if (!document.presentation)
        return std::nullopt;
    const std::uint64_t* page = document.presentation->page_assignments.get(id);
    return page ? std::optional<std::uint64_t>(*page) : std::nullopt;
}

// Blocks from `first` on get the page, and so do the tables nested in their
// lists, sections and shapes; other nested blocks and the blocks in table
// cells do not.
TEST(PageAssign, TopLevelBlocksAndTheirNestedTables) {
    Document document = new_document();
    document.content.push_back(paragraph_block(1));  // before the page
    document.content.push_back(table_block(2, {table_block(3)}));
    std::vector<Block> section_children;
    section_children.push_back(table_block(5));
    section_children.push_back(paragraph_block(6));
    document.content.push_back(Block{SectionBlock{4, std::nullopt, std::move(section_children)}});
    ListItem item{8, {}};
    item.content.push_back(table_block(9));
    document.content.push_back(Block{ListBlock{7, {std::move(item)}, ListKind::Unordered, 1}});
    std::vector<Block> shape_children;
    shape_children.push_back(table_block(11));
    document.content.push_back(Block{ShapeBlock{10, ShapeKind{}, std::move(shape_children), std::nullopt}});

    PageDef page;
    page.index = 4;
    page.name = "Costs";
    // The 1 is an index into document.content, not a node identifier: it skips the paragraph at
    // index 0 and starts at table 2.
    finish_page(document, 1, page);

    struct Case {
        NodeId id;
        std::optional<std::uint64_t> page;
    };
    // The expected 4 is page.index. Tables 5, 9 and 11 get it through their section, list and
    // shape, while table 3 sits in a cell of table 2 and does not. Paragraph 6, list item 8 and
    // cell 102 get none either.
    const Case cases[] = {
        {1, std::nullopt}, {2, 4},  {3, std::nullopt}, {4, 4},           {5, 4},  {6, std::nullopt},
        {7, 4},            {8, std::nullopt}, {9, 4},  {10, 4},          {11, 4}, {102, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_of(document, c.id), c.page) << c.id;
    ASSERT_TRUE(document.presentation.has_value());
    EXPECT_EQ(document.presentation->pages, std::vector<PageDef>{page});

    // A start past the end assigns nothing, but the page is still defined.
    finish_page(document, document.content.size(), PageDef{});
    EXPECT_EQ(document.presentation->pages.size(), 2u);
    EXPECT_EQ(page_of(document, 1), std::nullopt);
}

TEST(PageAssign, SheetHeadingNamesTheSheet) {
    Document document = new_document();
    // An empty name counts as success, yet adds no block.
    ASSERT_TRUE(push_sheet_heading(document, "").ok());
    EXPECT_TRUE(document.content.empty());
    EXPECT_EQ(document.next_node_id.load(), 0u);  // no identifier taken

    ASSERT_TRUE(push_sheet_heading(document, "Team Notes").ok());
    ASSERT_EQ(document.content.size(), 1u);
    // The heading takes identifier 0 and its text 1, so the block's identifier is allocated before
    // that of its content.
    const HeadingBlock expected{0, 1, {Inline{TextInline{1, "Team Notes", TextStyle{}}}}};
    EXPECT_EQ(document.content[0], Block{expected});
    EXPECT_FALSE(document.presentation.has_value());
}

}  // namespace page_assign_test
}  // namespace zarn::core

/*
 * Ties blocks to pages by identifier and builds the headings that open sheets. A caller appends a
 * page's blocks, then ends the page with the position of the first one, which stores the
 * definition and marks the blocks. The marked range runs to the end of the content, so blocks
 * already appended for a later page would get this index too.
 */
#include "core/src/document/page_assign.h"

#include "core/src/limits.h"

#include <span>
#include <utility>
#include <variant>

namespace zarn::core {

namespace {

void assign_page(DenseOverlay<std::uint64_t>& pages, NodeId id, std::uint64_t page) {
    // Identifiers come from the document's allocator, which never hands out
    // one the overlay refuses; a refusal would only leave the node unpaged.
    (void)pages.set(id, page);
}

void assign_nested_tables(DenseOverlay<std::uint64_t>& pages, std::span<const Block> blocks, std::uint64_t page,
                          std::uint32_t depth) {
    // Top-level blocks are depth 0, so lists at the limit itself are still read; tables deeper
    // than that silently stay without a page.
    if (depth > limits::max_nesting_depth)
        return;
    for (const Block& block : blocks) {
        std::visit(Overloaded{
                       [&](const TableBlock& table) { assign_page(pages, table.id, page); },
                       [&](const ListBlock& list) {
                           for (const ListItem& item : list.items)
                               assign_nested_tables(pages, item.content, page, depth + 1);
                       },
                       [&](const SectionBlock& section) {
                           assign_nested_tables(pages, section.children, page, depth + 1);
                       },
                       [&](const ShapeBlock& shape) { assign_nested_tables(pages, shape.children, page, depth + 1); },
                       // No other block holds blocks outside table cells.
                       [](const auto&) {},
                   },
                   block.value);
    }
}

}  // namespace

void assign_blocks_to_page(Document& document, std::size_t first, std::uint64_t page) {
    // subspan requires a start within the content; a page that brought no blocks ends here.
    if (first >= document.content.size())
        return;
    DenseOverlay<std::uint64_t>& pages = presentation_mut(document).page_assignments;
    std::span<const Block> blocks = std::span<const Block>(document.content).subspan(first);
    for (const Block& block : blocks)
        assign_page(pages, block_id(block), page);
    // Starts again from the top-level blocks to reach what they hold; top-level tables are merely
    // set to the same page twice.
    assign_nested_tables(pages, blocks, page, 0);
}

void finish_page(Document& document, std::size_t first, PageDef page) {
    // Read before page is moved into the list.
    const std::uint64_t index = page.index;
    presentation_mut(document).pages.push_back(std::move(page));
    assign_blocks_to_page(document, first, index);
}

Result<Block> heading_from_text(const Document& document, std::uint8_t level, std::string text) {
    ZARN_TRY_ASSIGN(NodeId heading_id, alloc_node_id(document));
    ZARN_TRY_ASSIGN(NodeId text_id, alloc_node_id(document));
    HeadingBlock heading{heading_id, level, {}};
    heading.content.push_back(Inline{TextInline{text_id, std::move(text), TextStyle{}}});
    return Block{std::move(heading)};
}

Result<void> push_sheet_heading(Document& document, std::string_view name) {
    if (name.empty())
        return {};
    // A failure returns here, before the content is touched.
    ZARN_TRY_ASSIGN(Block heading, heading_from_text(document, 1, std::string(name)));
    document.content.push_back(std::move(heading));
    return {};
}

}  // namespace zarn::core

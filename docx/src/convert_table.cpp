/*
 * Converts a parsed table into a document block, and separately into the page form that holds
 * plain cell text. docx_table_block records the bookmarks, takes the table's identifier and then
 * goes down through rows and cells, each parent drawing its identifier before its children. Both
 * forms leave out cells that continue a vertical merge and copy the same spans, so a change to
 * that rule has to be made in both. The URLs of links are registered only on the way to the block.
 */
#include "docx/src/convert_table.h"

#include "core/src/document/builders.h"

#include <string_view>
#include <utility>

namespace zarn::docx {

namespace {

core::Result<void> push_plain_text(core::Document& out, std::vector<core::Inline>& inlines, std::string_view text) {
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(out));
    inlines.push_back(core::Inline{core::TextInline{id, std::string(text), {}}});
    return {};
}

// The cell keeps its text as one string and its links apart, so each link is found again by
// searching for its text from left to right. "See docs or blog." with the links "docs" and "blog"
// gives "See ", a link, " or ", a link and ".".
core::Result<std::vector<core::Inline>> split_by_links(core::Document& out, const DocxTableCell& cell) {
    std::vector<core::Inline> inlines;
    std::string_view rest = cell.text;
    for (const DocxCellHyperlink& link : cell.hyperlinks) {
        std::size_t at = rest.find(link.text);
        // A link not found in the remaining text is passed over without moving `rest`; the next
        // one is searched from the same place. Links must therefore come in text order, and one
        // that comes too late stays plain text.
        if (at == std::string_view::npos)
            continue;
        // A link at the start of the remaining text has nothing before it, and no empty inline is
        // made.
        if (at > 0)
            ZARN_TRY(push_plain_text(out, inlines, rest.substr(0, at)));
        auto link_id = core::alloc_node_id(out);
        if (!link_id.ok())
            return std::move(link_id).error().with_context("allocating table cell hyperlink id");
        auto text_id = core::alloc_node_id(out);
        if (!text_id.ok())
            return std::move(text_id).error().with_context("allocating table cell link text id");
        core::LinkInline inline_link{link_id.value(), link.url, {}};
        inline_link.content.push_back(core::Inline{core::TextInline{text_id.value(), link.text, {}}});
        inlines.push_back(core::Inline{std::move(inline_link)});
        // Moving past the match lets two links with the same text find successive occurrences
        // instead of the first one twice.
        rest = rest.substr(at + link.text.size());
    }
    if (!rest.empty())
        ZARN_TRY(push_plain_text(out, inlines, rest));
    return inlines;
}

// Visits the merged-away cells too, which convert_rows drops, so their bookmark names are kept.
// The anchor is positional and names no node, which is why this can run before any identifier of
// the table exists.
void record_cell_bookmarks(core::Document& out, const DocxTable& table) {
    for (const DocxTableRow& row : table.rows)
        for (const DocxTableCell& cell : row.cells)
            for (const std::string& name : cell.bookmarks)
                core::insert_bookmark(core::relationships_mut(out), name, core::Anchor{core::PositionalAnchor{}});
}

core::Result<core::TableCell> convert_cell(core::Document& out, const DocxTableCell& cell,
                                           core::SeenUrls& seen_urls) {
    auto cell_id = core::alloc_node_id(out);
    if (!cell_id.ok())
        return std::move(cell_id).error().with_context("allocating table cell id");
    // Drawn before the inlines are built, to keep the order of cell, paragraph, inlines, although
    // the paragraph itself is put together last.
    auto paragraph_id = core::alloc_node_id(out);
    if (!paragraph_id.ok())
        return std::move(paragraph_id).error().with_context("allocating table cell paragraph id");
    std::vector<core::Inline> inlines;
    // A cell without links gets exactly one text inline, even when its text is empty, so its
    // paragraph is never without content.
    if (cell.hyperlinks.empty()) {
        auto text_id = core::alloc_node_id(out);
        if (!text_id.ok())
            return std::move(text_id).error().with_context("creating table cell text inline");
        inlines.push_back(core::Inline{core::TextInline{text_id.value(), cell.text, {}}});
    } else {
        auto split = docx_cell_inlines(out, cell);
        if (!split.ok())
            return std::move(split).error();
        inlines = std::move(split).value();
        // Covers all links of the cell, including those split_by_links could not find in the text,
        // so their URLs are still registered.
        for (const DocxCellHyperlink& link : cell.hyperlinks)
            core::register_hyperlink(out, seen_urls, link.url);
    }
    core::TableCell converted;
    converted.id = cell_id.value();
    converted.col_span = cell.grid_span;
    converted.row_span = cell.row_span;
    converted.content.push_back(core::Block{core::ParagraphBlock{paragraph_id.value(), std::move(inlines)}});
    return converted;
}

core::Result<std::vector<core::TableRow>> convert_rows(core::Document& out, const DocxTable& table,
                                                       core::SeenUrls& seen_urls) {
    std::vector<core::TableRow> rows;
    rows.reserve(table.rows.size());
    for (const DocxTableRow& row : table.rows) {
        auto row_id = core::alloc_node_id(out);
        if (!row_id.ok())
            return std::move(row_id).error().with_context("allocating table row id");
        core::TableRow converted;
        converted.id = row_id.value();
        converted.is_header = row.is_header;
        for (const DocxTableCell& cell : row.cells) {
            // The cell that starts the merge stands for these through its row_span. If it spans
            // three rows, the two rows below hold one cell fewer, and no identifier is spent on
            // the gaps.
            if (cell.v_merge == DocxVMerge::Continue)
                continue;
            ZARN_TRY_ASSIGN(core::TableCell table_cell, convert_cell(out, cell, seen_urls));
            converted.cells.push_back(std::move(table_cell));
        }
        // The row is added even when all its cells continue a merge, since the row spans above
        // count it.
        rows.push_back(std::move(converted));
    }
    return rows;
}

}  // namespace

std::vector<core::PageTableCell> docx_page_cells(const DocxTableRow& row) {
    std::vector<core::PageTableCell> cells;
    cells.reserve(row.cells.size());
    for (const DocxTableCell& cell : row.cells) {
        // Must match the test in convert_rows, or the two forms of a table would differ in their
        // cells.
        if (cell.v_merge == DocxVMerge::Continue)
            continue;
        core::PageTableCell page_cell;
        page_cell.text = cell.text;
        page_cell.col_span = cell.grid_span;
        page_cell.row_span = cell.row_span;
        cells.push_back(std::move(page_cell));
    }
    return cells;
}

std::vector<core::PageTableRow> docx_page_rows(const DocxTable& table) {
    std::vector<core::PageTableRow> rows;
    rows.reserve(table.rows.size());
    for (const DocxTableRow& row : table.rows)
        rows.push_back(core::PageTableRow{docx_page_cells(row), row.is_header});
    return rows;
}

// Gives the inlines only: the caller has to register the links' URLs, as convert_cell does. An
// empty cell text without links gives an empty list here, not an empty text inline.
core::Result<std::vector<core::Inline>> docx_cell_inlines(core::Document& out, const DocxTableCell& cell) {
    auto inlines = split_by_links(out, cell);
    if (!inlines.ok())
        return std::move(inlines).error().with_context("building table cell inlines with hyperlinks");
    return inlines;
}

core::Result<core::Block> docx_table_block(core::Document& out, const DocxTable& table, core::SeenUrls& seen_urls) {
    record_cell_bookmarks(out, table);
    auto table_id = core::alloc_node_id(out);
    if (!table_id.ok())
        return std::move(table_id).error().with_context("allocating table id");
    auto rows = convert_rows(out, table, seen_urls);
    if (!rows.ok())
        return std::move(rows).error().with_context("converting table rows");
    // The same column and header counts as the table's page form.
    return core::Block{core::TableBlock{table_id.value(), core::new_table(std::move(rows).value())}};
}

}  // namespace zarn::docx

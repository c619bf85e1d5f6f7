/*
 * Makes identified nodes from text, runs and reader tables, and adds them to a document. ZARN_TRY
 * and ZARN_TRY_ASSIGN leave the function on an error, so a node is finished before it is appended.
 * Moving an allocation therefore changes both the numbering and what a failure leaves behind.
 * Reader tables pass from push_tables through table_rows to paragraph_from_text, while new_table
 * and page_table_from_rows only count and wrap rows and take no identifiers.
 */
#include "core/src/document/builders.h"

#include "core/src/checked.h"
#include "core/src/document/keywords.h"

#include <algorithm>
#include <type_traits>

namespace zarn::core {

namespace {

bool has_any_styling(const TextStyling& styling) {
    return styling.font_name || styling.font_size || styling.color || styling.background_color ||
           styling.letter_spacing;
}

// The two derived counts of a table, shared by new_table and
// page_table_from_rows.
template <class Row>
std::uint64_t widest_row(const std::vector<Row>& rows) {
    // Rows with spans 2 + 1 and 1 + 1 give 3; no rows give 0. The saturating sum stays at the
    // maximum where a wrapped one could make a huge row look narrow.
    std::uint64_t widest = 0;
    for (const auto& row : rows) {
        std::uint64_t width = 0;
        for (const auto& cell : row.cells)
            width = saturating_add(width, cell.col_span);  // spans come from input
        widest = std::max(widest, width);
    }
    return widest;
}

template <class Row>
std::uint64_t leading_header_rows(const std::vector<Row>& rows) {
    // Header, header, body, header gives 2: a header row below a body row is not counted.
    std::uint64_t count = 0;
    while (count < rows.size() && rows[count].is_header)
        ++count;
    return count;
}

}  // namespace

Result<Block> paragraph_from_text(const Document& document, std::string text) {
    ZARN_TRY_ASSIGN(NodeId paragraph_id, alloc_node_id(document));
    ZARN_TRY_ASSIGN(NodeId text_id, alloc_node_id(document));
    ParagraphBlock paragraph{paragraph_id, {}};
    paragraph.content.push_back(Inline{TextInline{text_id, std::move(text), TextStyle{}}});
    return Block{std::move(paragraph)};
}

Result<void> push_styled_run(Document& document, SeenUrls& seen_urls, std::vector<Inline>& inlines, StyledRun run) {
    ZARN_TRY_ASSIGN(NodeId text_id, alloc_node_id(document));
    // Only the styling is moved out of `run` here; its text, style and URL are still read below.
    if (has_any_styling(run.styling))
        ZARN_TRY(sparse_overlay_set(presentation_mut(document).text_styling, text_id, std::move(run.styling)));

    // The run holds views, so text and URL are copied into the nodes and the caller's buffer need
    // not outlive the call.
    TextInline text{text_id, std::string(run.text), run.style};
    if (!run.url) {
        inlines.push_back(Inline{std::move(text)});
        return {};
    }
    ZARN_TRY_ASSIGN(NodeId link_id, alloc_node_id(document));
    (void)register_hyperlink(document, seen_urls, *run.url);
    LinkInline link{link_id, std::string(*run.url), {}};
    link.content.push_back(Inline{std::move(text)});
    inlines.push_back(Inline{std::move(link)});
    return {};
}

Result<void> push_section(Document& document, std::string_view name, std::vector<Block> children) {
    if (children.empty())
        return {};
    ZARN_TRY_ASSIGN(NodeId id, alloc_node_id(document));
    document.content.push_back(Block{SectionBlock{id, section_role_from_name(name), std::move(children)}});
    return {};
}

Result<void> push_page_break(Document& document) {
    // A break with nothing before it takes no identifier, so the numbering of what follows is
    // unchanged.
    if (document.content.empty())
        return {};
    ZARN_TRY_ASSIGN(NodeId id, alloc_node_id(document));
    document.content.push_back(Block{PageBreakBlock{id}});
    return {};
}

namespace {

// The rows of `rows` (const, whose texts are copied, or not, whose texts are
// moved) as table rows.
template <class Rows>
Result<std::vector<TableRow>> table_rows(const Document& document, Rows& rows) {
    std::vector<TableRow> result;
    result.reserve(rows.size());
    // If the row's identifier is 10, its first cell gets 11, that cell's paragraph 12 and text 13,
    // and the second cell 14.
    for (auto& page_row : rows) {
        ZARN_TRY_ASSIGN(NodeId row_id, alloc_node_id(document));
        TableRow row{row_id, {}, page_row.is_header, page_row.source_row};
        row.cells.reserve(page_row.cells.size());
        for (auto& source_cell : page_row.cells) {
            ZARN_TRY_ASSIGN(NodeId cell_id, alloc_node_id(document));
            // For const rows std::move yields a const string, which can only be copied; for the
            // others the same line moves the text.
            ZARN_TRY_ASSIGN(Block paragraph, paragraph_from_text(document, std::move(source_cell.text)));
            TableCell cell{cell_id, {}, source_cell.col_span, source_cell.row_span, std::nullopt};
            cell.content.push_back(std::move(paragraph));
            row.cells.push_back(std::move(cell));
        }
        result.push_back(std::move(row));
        // Rows handed over are released as they are converted, so their
        // memory serves the table's nodes instead of adding to the peak.
        if constexpr (!std::is_const_v<std::remove_reference_t<decltype(page_row)>>)
            std::vector<PageTableCell>().swap(page_row.cells);
    }
    return result;
}

template <class Tables>
Result<void> push_tables(Document& document, Tables& tables) {
    for (auto& page_table : tables) {
        ZARN_TRY_ASSIGN(NodeId table_id, alloc_node_id(document));
        ZARN_TRY_ASSIGN(std::vector<TableRow> rows, table_rows(document, page_table.rows));
        Table table{std::move(rows), page_table.num_columns, page_table.header_row_count, false, false};
        document.content.push_back(Block{TableBlock{table_id, std::move(table)}});
    }
    return {};
}

}  // namespace

Result<std::vector<TableRow>> collect_table_rows(const Document& document, std::span<const PageTableRow> rows) {
    return table_rows(document, rows);
}

Result<void> push_table_blocks(Document& document, std::span<const PageTable> tables) {
    return push_tables(document, tables);
}

// Named here, `tables` binds as non-const, which picks the moving path. The caller's vector keeps
// its tables and rows, but converted rows have lost their cells, so it cannot be submitted again
// after a failure.
Result<void> push_table_blocks(Document& document, std::vector<PageTable>&& tables) {
    return push_tables(document, tables);
}

Table new_table(std::vector<TableRow> rows) {
    // Both counts must be taken before the return moves `rows`; braced initialisers run left to
    // right, so counting there would see an emptied vector.
    std::uint64_t num_columns = widest_row(rows);
    std::uint64_t header_row_count = leading_header_rows(rows);
    return Table{std::move(rows), num_columns, header_row_count, false, false};
}

PageTable page_table_from_rows(std::vector<PageTableRow> rows, std::optional<BoundingBox> bbox) {
    std::uint64_t num_columns = widest_row(rows);
    std::uint64_t header_row_count = leading_header_rows(rows);
    return PageTable{bbox, std::move(rows), num_columns, header_row_count, false, false};
}

}  // namespace zarn::core

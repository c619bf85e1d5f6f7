// Builders: the operations through which converters and the hook merger put
// content into a Document. They fix which identifiers are taken and in which
// order (visible in every JSON output), when a node also gets a presentation
// or relationships entry, and how a reader's table becomes a table block.
//
// Failure contract: every builder fails only when the document's identifiers
// run out ("NodeId allocation limit exceeded"); it then appends nothing
// half-built, and the identifiers already taken stay consumed.
#pragma once

#include "core/src/document/document.h"
#include "core/src/document/page_table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {

// A paragraph holding one unstyled text inline. Takes the paragraph's
// identifier, then the inline's.
Result<Block> paragraph_from_text(const Document& document, std::string text);

// One run of text as a converter hands it to push_styled_run.
struct StyledRun {
    TextStyling styling;
    std::string_view text;
    std::optional<std::string_view> url;  // the link target when the run is part of a link
    TextStyle style;
};

// Appends the run to `inlines`: a text inline (identifier T), wrapped in a link
// inline (identifier T + 1) when the run has a URL, which is also registered
// as a hyperlink. A run with any styling member gets a text_styling entry for
// T, which is the one trace left if the link's allocation then fails.
Result<void> push_styled_run(Document& document, SeenUrls& seen_urls, std::vector<Inline>& inlines, StyledRun run);

// Appends a section around `children`, whose role comes from `name`; nothing
// (and no identifier taken) when there are no children. The section's
// identifier is taken after its children's.
Result<void> push_section(Document& document, std::string_view name, std::vector<Block> children);

// Appends a page break, but only after existing content.
Result<void> push_page_break(Document& document);

// Turns a reader's rows into table rows: per row its identifier, then per cell
// the cell's identifier and a paragraph of the cell text (two more).
Result<std::vector<TableRow>> collect_table_rows(const Document& document, std::span<const PageTableRow> rows);

// Appends one table block per page table, in order. num_columns and
// header_row_count are copied, not recomputed; boxes and continuation flags
// are not carried over. Tables appended before a failure stay.
Result<void> push_table_blocks(Document& document, std::span<const PageTable> tables);
// The same, moving each cell's text instead of copying it.
Result<void> push_table_blocks(Document& document, std::vector<PageTable>&& tables);

// A table from rows: num_columns is the largest sum of column spans of one row,
// header_row_count the run of header rows from the first; continuation flags off.
Table new_table(std::vector<TableRow> rows);

}  // namespace zarn::core

// Tables in conversion and on the page: rows of the cells a vertical merge
// does not cover, with their column and row spans; in the Document each cell
// holds one paragraph of its text, links placed where their text occurs.
#pragma once

#include "core/src/document/document.h"
#include "core/src/document/page_table.h"
#include "core/src/result.h"
#include "docx/src/table.h"

#include <vector>

namespace zarn::docx {

// One page cell per cell that is not a merge continuation: its text, column
// span and row span.
std::vector<core::PageTableCell> docx_page_cells(const DocxTableRow& row);

// One page row per row, with its cells and header flag.
std::vector<core::PageTableRow> docx_page_rows(const DocxTable& table);

// The table block of `table`: records the cells' bookmarks, allocates the
// table's identifier, then per row the row's and per cell the cell's, its
// paragraph's and its inlines'. Registers every cell link's URL.
core::Result<core::Block> docx_table_block(core::Document& out, const DocxTable& table, core::SeenUrls& seen_urls);

// The inlines of a cell text with links: each link placed at the first
// occurrence of its text after the previous one, the text around it in
// plain text inlines. A link whose text is not found places nothing.
core::Result<std::vector<core::Inline>> docx_cell_inlines(core::Document& out, const DocxTableCell& cell);

}  // namespace zarn::docx

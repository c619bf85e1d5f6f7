// Tables of a WordprocessingML part: rows of cells, each cell reduced to its
// text, the bookmarks and links found in it, its column span, its vertical
// merge state and the row span that merge gives. A table inside a cell is
// flattened into that cell's text.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/result.h"
#include "docx/src/paragraph.h"
#include "docx/src/parse_context.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::docx {

enum class DocxVMerge : std::uint8_t {
    NoMerge = 0,
    Restart = 1,   // w:vMerge w:val="restart": starts a merge downwards
    Continue = 2,  // w:vMerge of any other value: covered by the merge above
};

struct DocxCellHyperlink {
    std::string text;
    std::string url;
    bool operator==(const DocxCellHyperlink&) const = default;
};

struct DocxTableCell {
    std::string text;  // the entries (paragraph texts, flattened tables) joined by "\n"
    std::vector<std::string> bookmarks;
    std::vector<DocxCellHyperlink> hyperlinks;
    std::uint64_t grid_span = 1;
    std::uint64_t row_span = 1;  // rows covered by the merge this cell starts
    DocxVMerge v_merge = DocxVMerge::NoMerge;
    // The comments its paragraphs (and a table flattened into it) name.
    std::vector<std::string> comment_ids{};
    bool operator==(const DocxTableCell&) const = default;
};

struct DocxTableRow {
    std::vector<DocxTableCell> cells;
    bool is_header = false;
    bool operator==(const DocxTableRow&) const = default;
};

struct DocxTable {
    std::vector<DocxTableRow> rows;
    bool operator==(const DocxTable&) const = default;
};

// Reads one table; `reader` stands just after the w:tbl start tag and is
// left just after its end tag, or at the end of the input, which closes
// what is open. Rows count at any depth below the table; a table in a cell
// becomes one entry of the cell's text (warning DocxNestedTable). Limits
// give the warnings DocxMaxTableRows, DocxMaxTableCells and
// DocxMaxParagraphsPerCell, a gridSpan of 0 DocxInvalidGridSpan. Fails on
// malformed XML (context "parsing w:tbl", "parsing w:tr" or "parsing w:tc")
// or a paragraph that fails ("parsing paragraph in table cell" added).
core::Result<DocxTable> parse_docx_table(containers::XmlReader& reader, DocxParseContext& context);

// The texts of the paragraph's runs that are not hidden, in order.
std::string docx_paragraph_text(const DocxParagraph& paragraph);

// Sets the row span of every cell that starts a vertical merge: 1 plus the
// directly following rows whose cell starting at the same grid column (of
// at most max_grid_span columns) continues it. A continuing cell with no
// merge above it becomes a plain cell, so it keeps its column. One pass
// over the cells.
void docx_row_spans(std::vector<DocxTableRow>& rows);

}  // namespace zarn::docx

// The sheets of a spreadsheet (`office:spreadsheet` of content.xml): per
// sheet its rows of text cells with their spans, in their columns, and the
// cells' comments, which are not part of any cell's text.
//
// Repeats are kept as counts, not copies: a row or cell written once with a
// repeat count of a million costs one record. The counts are already cut to
// the room left under the row, column and document limits.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "odf/src/cell.h"
#include "odf/src/ods_number_styles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zarn::odf {

// A cell with text; its copies take the columns `column` to
// `column + repeat - 1`.
struct OdsCell {
    OdfCell cell;
    std::uint64_t column = 0;  // zero-based grid column of the first copy
    std::uint64_t repeat = 1;
    bool operator==(const OdsCell&) const = default;
};

// A row with at least one cell with text, repeated `repeat` times, the
// first copy at sheet row `first_row` (zero-based, counting the empty rows
// that are not stored).
struct OdsRow {
    std::vector<OdsCell> cells;  // ascending columns
    std::uint64_t repeat = 1;
    std::uint64_t first_row = 0;
    bool operator==(const OdsRow&) const = default;
};

// A sheet; one without rows is still listed, so the sheets keep their
// positions.
struct OdsSheet {
    std::vector<OdsRow> rows;
    std::string name = {};  // table:name; empty when absent
    // The comments of cells that are not stored (empty, covered or past a
    // limit), in order; a stored cell keeps its own.
    std::vector<OdfComment> comments{};
    // The draw:image hrefs of the sheet's drawings, as written, in document
    // order; at most limits::ods_max_sheet_images.
    std::vector<std::string> image_refs = {};
    bool operator==(const OdsSheet&) const = default;
};

// How many cells, repeated ones counted in every copy, a content part of
// `content_bytes` bytes may give: limits::ods_cells_per_content_byte per
// byte, within limits::ods_min_document_cells and ods_max_document_cells.
// Past it, reading stops storing cells with one ResourceLimit warning; a row
// repeated past it keeps the copies that fit.
std::uint64_t ods_document_cell_budget(std::uint64_t content_bytes);

// The sheets of content.xml. A typed cell shows its stored value by the
// display rule all workbook formats share, under the data style its cell
// style names in `number_styles` (see ods_typed_cell_text); other cells
// show the text of their paragraphs.
core::Result<std::vector<OdsSheet>> parse_ods_body(std::span<const std::uint8_t> content,
                                                   const OdsNumberStyles& number_styles,
                                                   const std::shared_ptr<core::DiagnosticsSink>& sink);

}  // namespace zarn::odf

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
#include "odf/src/annotation.h"
#include "odf/src/ods_number_styles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {

// A cell with text; its copies take the columns `column` to
// `column + repeat - 1`. A sheet of a million cells keeps a million of
// these, so the record is small: its text lies in its sheet's `text`, and
// the rare spans other than one by one and comments lie in its sheet's
// `details`.
struct OdsCell {
    std::uint64_t column = 0;   // zero-based grid column of the first copy
    std::uint32_t repeat = 1;   // at most limits::ods_max_row_cells
    std::uint32_t text_offset = 0;
    std::uint32_t text_length = 0;
    std::uint32_t detail = 0;   // one past its index in the sheet's details; 0 for none
    bool operator==(const OdsCell&) const = default;
};

// What few cells have: spans and comments (those of the cell, not part of
// its text).
struct OdsCellDetail {
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    std::vector<OdfComment> comments = {};
    bool operator==(const OdsCellDetail&) const = default;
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
    // The text of the stored cells, one after another; within
    // limits::ods_max_document_text_bytes, so offsets fit 32 bits.
    std::string text = {};
    std::vector<OdsCellDetail> details = {};
    bool operator==(const OdsSheet&) const = default;
};

// A cell as its readers see it; the views live as long as its sheet.
struct OdsCellView {
    std::string_view text;
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    const std::vector<OdfComment>* comments = nullptr;  // never null
};

OdsCellView ods_cell_view(const OdsSheet& sheet, const OdsCell& cell);

// What a new cell holds besides its place.
struct OdsCellContent {
    std::string_view text;
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    std::vector<OdfComment> comments = {};
};

// Appends a cell of `content`, in grid column `column` and copied `repeat`
// times (at most limits::ods_max_row_cells), to `row`, a row of `sheet`
// whose text and details take the cell's.
void ods_add_cell(OdsSheet& sheet, OdsRow& row, OdsCellContent content, std::uint64_t column, std::uint64_t repeat);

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

// The same over a content part the caller gives up: the memory of the
// rows already read is given back as the sheets are read (see
// release_read_pages), so a large part costs what is still ahead of the
// reader rather than all of it. `content` is lost afterwards.
core::Result<std::vector<OdsSheet>> parse_ods_body_releasing(std::span<std::uint8_t> content,
                                                             const OdsNumberStyles& number_styles,
                                                             const std::shared_ptr<core::DiagnosticsSink>& sink);

}  // namespace zarn::odf

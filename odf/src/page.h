// The page operations: the text document is one page, each sheet or slide
// one page. Positions are ordinals (line numbers, cell ordinals), not
// measurements.
#pragma once

#include "core/src/document/document.h"
#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "core/src/result.h"
#include "odf/src/document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::odf {

std::string odf_page_text(const OdfDocument& document, std::uint64_t index);
std::vector<core::TextLine> odf_page_lines(const OdfDocument& document, std::uint64_t index);
std::vector<core::TextSpan> odf_page_spans(const OdfDocument& document, std::uint64_t index);
std::vector<core::PageTable> odf_page_tables(const OdfDocument& document, std::uint64_t index);
core::DocumentMetadata odf_metadata(const OdfDocument& document);
// The pictures of a page that could be read, each once: every picture of
// the text document; a sheet's drawings; a slide's pictures.
std::vector<core::PageImage> odf_page_images(const OdfDocument& document, std::uint64_t index);

// The page table of one table of the text document: its rows and cells as
// stored, the rows of table:table-header-rows as its header rows.
core::PageTable odt_page_table(const OdtTable& table);

// A stored cell of a sheet that carries comments, and where its first copy
// stands in the sheet's table: its row among the table's rows and its
// position among that row's cells.
struct OdsCommentPlace {
    const std::vector<OdfComment>* comments = nullptr;  // the cell's, in the sheet
    std::uint64_t row = 0;
    std::uint64_t cell = 0;
};

// The sheet's tables as odf_page_tables gives them, with the place of every
// stored cell that carries comments appended to `places`, in table order.
std::vector<core::PageTable> odf_sheet_tables(const OdsSheet& sheet, std::vector<OdsCommentPlace>& places);

// The same table pushed onto `out` as one compact table block (nothing for a
// sheet without rows), numbered as push_table_blocks numbers the tables
// above. Fails only when node identifiers run out.
core::Result<void> odf_push_sheet_table(core::Document& out, const OdsSheet& sheet,
                                        std::vector<OdsCommentPlace>& places);

}  // namespace zarn::odf

// The page operations: the text document is one page, each sheet or slide
// one page. Positions are ordinals (line numbers, cell ordinals), not
// measurements.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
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

// The page table of one table of the text document: its rows and cells as
// stored, the rows of table:table-header-rows as its header rows.
core::PageTable odt_page_table(const OdtTable& table);

}  // namespace zarn::odf

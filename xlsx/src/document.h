// XlsxDocument: an opened workbook. It keeps every worksheet part as raw
// bytes and parses a sheet on first use into its cache slot; nothing in it
// borrows the input.
#pragma once

#include "containers/src/opc/relationship.h"
#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"
#include "core/src/result.h"
#include "xlsx/src/drawings.h"
#include "xlsx/src/shared_strings.h"
#include "xlsx/src/sheet.h"
#include "xlsx/src/styles.h"
#include "xlsx/src/workbook.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::xlsx {

struct XlsxDocument {
    // The sheets of workbook.xml in order; index i of the four lists below
    // describes sheet i, which is page i.
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    XlsxSharedStrings shared_strings;
    // The plain text of each shared string, same index (views of the table's store).
    std::vector<std::string_view> shared_string_texts;
    XlsxStyles styles;
    // A sheet's parsed form once loaded; empty until then and after a failed parse.
    std::vector<std::optional<XlsxWorksheet>> sheet_cache;
    // The worksheet part's bytes; empty when the sheet's relationship was
    // missing, and released once the sheet is parsed and cached.
    std::vector<std::vector<std::uint8_t>> sheet_data;
    std::vector<std::vector<containers::Relationship>> sheet_rels;
    // The pictures of each sheet's drawings; sheet_images has one entry per sheet.
    XlsxPictures pictures;
    // Core properties (all absent without them); page_count is the sheet count.
    core::DocumentMetadata metadata;
    std::shared_ptr<core::DiagnosticsSink> diagnostics;
};

// Opens a workbook from the whole file; warnings go to `sink`, which the
// document keeps for its later sheet loads.
core::Result<XlsxDocument> xlsx_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// A copy of the document's metadata.
core::DocumentMetadata xlsx_metadata(const XlsxDocument& document);

}  // namespace zarn::xlsx

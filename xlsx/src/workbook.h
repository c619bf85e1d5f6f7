// The workbook part: the sheet list in document order and the date system.
#pragma once

#include "containers/src/opc/relationship.h"
#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::xlsx {

enum class SheetVisibility : std::uint8_t { Visible, Hidden, VeryHidden };

// "Visible", "Hidden" or "VeryHidden".
std::string_view sheet_visibility_name(SheetVisibility visibility);

struct SheetEntry {
    std::string name;
    std::string rel_id;          // the r:id attribute; empty when absent
    std::uint32_t sheet_id = 0;  // 0 when absent or not a number
    SheetVisibility visibility = SheetVisibility::Visible;
    bool operator==(const SheetEntry&) const = default;
};

struct XlsxWorkbook {
    std::vector<SheetEntry> sheets;  // at most limits::max_sheets
    bool date1904 = false;
};

// Reads workbook.xml; warnings go to `sink`. Fails only when the XML cannot
// be read ("creating XML reader for workbook", "reading workbook XML").
core::Result<XlsxWorkbook> xlsx_read_workbook(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink);

// The hyperlink relationships of one sheet by Id (a later one with the same
// Id wins); the map views `rels`.
std::unordered_map<std::string_view, const containers::Relationship*> xlsx_hyperlink_rels(
    std::span<const containers::Relationship> rels);

}  // namespace zarn::xlsx

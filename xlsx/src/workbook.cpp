#include "xlsx/src/workbook.h"

namespace zarn::xlsx {

std::string_view sheet_visibility_name(SheetVisibility visibility) {
    switch (visibility) {
    case SheetVisibility::Hidden:
        return "Hidden";
    case SheetVisibility::VeryHidden:
        return "VeryHidden";
    case SheetVisibility::Visible:
        break;
    }
    return "Visible";
}

// Stand-ins until the reader lands.
core::Result<XlsxWorkbook> xlsx_read_workbook(std::span<const std::uint8_t>, core::DiagnosticsSink&) {
    return core::Error("workbook not yet read");
}

std::unordered_map<std::string_view, const containers::Relationship*> xlsx_hyperlink_rels(
    std::span<const containers::Relationship>) {
    return {};
}

}  // namespace zarn::xlsx

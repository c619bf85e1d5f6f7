#include "xlsx/src/sheet.h"

namespace zarn::xlsx {

// Stand-in until the reader lands.
core::Result<XlsxWorksheet> xlsx_read_sheet(std::span<const std::uint8_t>, const XlsxSheetContext&,
                                            core::DiagnosticsSink&) {
    return core::Error("sheets not yet read");
}

}  // namespace zarn::xlsx

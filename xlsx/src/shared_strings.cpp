#include "xlsx/src/shared_strings.h"

namespace zarn::xlsx {

// Stand-in until the reader lands.
core::Result<XlsxSharedStrings> xlsx_read_shared_strings(std::span<const std::uint8_t>, core::DiagnosticsSink&) {
    return core::Error("shared strings not yet read");
}

std::vector<std::string_view> xlsx_shared_string_texts(XlsxSharedStrings& table) {
    return std::vector<std::string_view>(table.strings.size());
}

}  // namespace zarn::xlsx

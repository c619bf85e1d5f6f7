#include "xlsx/src/styles.h"

namespace zarn::xlsx {

// Stand-in until the reader lands.
core::Result<XlsxStyles> xlsx_read_styles(std::span<const std::uint8_t>, core::DiagnosticsSink&) {
    return core::Error("styles not yet read");
}

std::optional<std::string_view> xlsx_number_format_for_style(const XlsxStyles&, std::uint32_t) { return std::nullopt; }

}  // namespace zarn::xlsx

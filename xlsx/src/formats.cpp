#include "xlsx/src/formats.h"

namespace zarn::xlsx {

// Stand-ins until number display lands.
std::optional<std::string_view> xlsx_builtin_number_format(std::uint32_t) { return std::nullopt; }

bool xlsx_is_date_format(std::string_view) { return false; }

XlsxNumberDisplay xlsx_number_display(std::uint32_t, std::optional<std::string_view>) { return {}; }

std::uint32_t percent_decimals(std::string_view) { return 0; }

std::string_view format_cell_number(std::string_view value, std::optional<std::uint32_t>, const XlsxStyles&, bool,
                                    std::string&) {
    return value;
}

std::string_view format_general_number(std::string_view value, std::string&) { return value; }

}  // namespace zarn::xlsx

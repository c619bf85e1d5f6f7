/*
 * Builds the reader's warnings and prints record types for its messages.
 */
#include "xls/src/xls_common.h"

namespace zarn::xls {

core::Warning xls_warning(std::string_view kind_name, std::string_view message, std::optional<std::uint64_t> offset) {
    core::Warning warning = core::new_custom_warning(kind_name, message);
    warning.offset = offset;
    return warning;
}

std::string record_type_hex(std::uint16_t type) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "0x";
    // The highest four bits come first, so 0x00FC gives 0, 0, f, c with its leading zeros kept.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(type >> shift) & 0xF];
    return out;
}

}  // namespace zarn::xls

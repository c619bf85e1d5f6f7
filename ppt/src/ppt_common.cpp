#include "ppt/src/ppt_common.h"

namespace zarn::ppt {

core::Warning ppt_warning(std::string_view kind_name, std::string_view message, std::optional<std::uint64_t> offset) {
    core::Warning warning = core::new_custom_warning(kind_name, message);
    warning.offset = offset;
    return warning;
}

std::optional<std::uint16_t> ppt_read_u16(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return std::nullopt;
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

std::optional<std::uint32_t> ppt_read_u32(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

}  // namespace zarn::ppt

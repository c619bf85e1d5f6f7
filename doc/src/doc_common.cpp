#include "doc/src/doc_common.h"

#include "core/src/format.h"

namespace zarn::doc {

core::Warning doc_warning(std::string_view kind_name, std::string_view message) {
    return core::new_custom_warning(kind_name, message);
}

std::string hex16(std::uint16_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(value >> shift) & 0xF];
    return out;
}

std::optional<std::int16_t> read_i16(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    auto value = core::read_u16_at(bytes, offset);
    return value ? std::optional<std::int16_t>(std::int16_t(*value)) : std::nullopt;
}

std::optional<std::int32_t> read_i32(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    auto value = core::read_u32_at(bytes, offset);
    return value ? std::optional<std::int32_t>(std::int32_t(*value)) : std::nullopt;
}

}  // namespace zarn::doc

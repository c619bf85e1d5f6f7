// What every part of the XLS reader shares: its warnings and the way it
// prints record types.
#pragma once

#include "core/src/warning.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::xls {

// A warning of the reader's own snake_case kind (such as
// "truncated_record_header"), level warning, without location; `offset` is
// the byte offset in the Workbook stream, given only by the record reader.
core::Warning xls_warning(std::string_view kind_name, std::string_view message,
                          std::optional<std::uint64_t> offset = std::nullopt);

// A record type as the reader's messages print it: "0x" and four
// lower-case hexadecimal digits ("0x00fc").
std::string record_type_hex(std::uint16_t type);

// Little-endian integers at `offset`; the caller has checked that they fit.
inline std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}
inline std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t(u16_at(bytes, offset)) | std::uint32_t(u16_at(bytes, offset + 2)) << 16;
}

}  // namespace zarn::xls

// Small helpers shared by the compound-file reader: little-endian loads from
// spans the caller has already bounds-checked, and the one way a warning of
// this reader is built and sent.
#pragma once

#include "core/src/diagnostics.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::containers::cfb_detail {

// The caller guarantees 2, 4 or 8 bytes at `offset`.
inline std::uint16_t load_u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}
inline std::uint32_t load_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t(bytes[offset]) | (std::uint32_t(bytes[offset + 1]) << 8) |
           (std::uint32_t(bytes[offset + 2]) << 16) | (std::uint32_t(bytes[offset + 3]) << 24);
}
inline std::uint64_t load_u64(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint64_t(load_u32(bytes, offset)) | (std::uint64_t(load_u32(bytes, offset + 4)) << 32);
}

// A warning of level warning with a custom kind, an optional byte offset and no location.
inline void send_warning(core::DiagnosticsSink& sink, std::string_view kind, std::string message,
                         std::optional<std::uint64_t> offset = std::nullopt) {
    core::Warning record = core::new_warning(kind, message);
    record.offset = offset;
    sink.warning(std::move(record));
}

}  // namespace zarn::containers::cfb_detail

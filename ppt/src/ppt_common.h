// What every part of the PPT reader shares: its warnings and bounded
// little-endian reads of the "PowerPoint Document" stream.
#pragma once

#include "core/src/warning.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zarn::ppt {

// A warning of the reader's own kind (such as "PptPersistCycle"), level
// warning, without page; `offset` is the byte offset of the record that
// caused it, given where the reader knows one.
core::Warning ppt_warning(std::string_view kind_name, std::string_view message,
                          std::optional<std::uint64_t> offset = std::nullopt);

// Little-endian integers at `offset`, or nothing when they do not fit in
// `bytes`. Offsets are 64-bit so that sums of file values never wrap.
std::optional<std::uint16_t> ppt_read_u16(std::span<const std::uint8_t> bytes, std::uint64_t offset);
std::optional<std::uint32_t> ppt_read_u32(std::span<const std::uint8_t> bytes, std::uint64_t offset);

}  // namespace zarn::ppt

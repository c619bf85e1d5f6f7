// What every part of the PPT reader shares: its warnings, and the bounded
// little-endian reads of the core (core::read_u16_at, read_u32_at).
#pragma once

#include "core/src/byte_reader.h"
#include "core/src/warning.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::ppt {

// A warning of the reader's own kind (such as "PptPersistCycle"), level
// warning, without page; `offset` is the byte offset of the record that
// caused it, given where the reader knows one.
core::Warning ppt_warning(std::string_view kind_name, std::string_view message,
                          std::optional<std::uint64_t> offset = std::nullopt);

}  // namespace zarn::ppt

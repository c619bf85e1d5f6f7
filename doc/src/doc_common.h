// What every part of the DOC reader shares: its warnings, the way it prints
// 16-bit values from the file, and little-endian reads that never read past
// their input.
#pragma once

#include "core/src/byte_reader.h"
#include "core/src/warning.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::doc {

// A warning of the reader's own kind (such as "DocFastSaveFallback"), level
// warning, without location or byte offset.
core::Warning doc_warning(std::string_view kind_name, std::string_view message);

// A 16-bit value as the reader's messages print it: "0x" and four
// upper-case hexadecimal digits ("0x00C1").
std::string hex16(std::uint16_t value);

// Signed little-endian integers at `offset`, or nothing when they do not fit
// in `bytes` (the unsigned ones are core::read_u16_at and read_u32_at).
std::optional<std::int16_t> read_i16(std::span<const std::uint8_t> bytes, std::uint64_t offset);
std::optional<std::int32_t> read_i32(std::span<const std::uint8_t> bytes, std::uint64_t offset);

}  // namespace zarn::doc

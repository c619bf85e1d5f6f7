// Big-endian reads at an offset in a table of an sfnt program. The reads do
// not check: callers test `within` first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zarn::font {

inline std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
}

inline std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t(u16_at(bytes, offset)) << 16 | u16_at(bytes, offset + 2);
}

// Whether `size` bytes at `offset` lie within the table, without overflow.
inline bool within(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

}  // namespace zarn::font

// Hash maps keyed by byte strings (character codes), looked up with a
// std::string_view so that a lookup never builds a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::font {

struct ByteStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const noexcept { return std::hash<std::string_view>{}(bytes); }
};

template <class T>
using ByteStringMap = std::unordered_map<std::string, T, ByteStringHash, std::equal_to<>>;

// The bytes read as a big-endian number, keeping the low 32 bits (the empty
// string reads 0).
inline std::uint32_t big_endian_value(std::string_view bytes) {
    std::uint32_t value = 0;
    for (char c : bytes)
        value = (value << 8) | std::uint8_t(c);
    return value;
}

}  // namespace zarn::font

// Test data written as text: bit strings for coded streams and rows of
// '.' (white) and 'X' (black) for bitmaps.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::image::testing {

// "001 0111 10" -> bytes, first bit highest; spaces are ignored and the last
// byte is padded with zero bits.
inline std::vector<std::uint8_t> bit_bytes(std::string_view bits) {
    std::vector<std::uint8_t> bytes;
    unsigned count = 0;
    for (char c : bits) {
        if (c != '0' && c != '1')
            continue;
        if (count % 8 == 0)
            bytes.push_back(0);
        if (c == '1')
            bytes.back() |= static_cast<std::uint8_t>(0x80u >> (count % 8));
        ++count;
    }
    return bytes;
}

// Rows of '.' and 'X', concatenated, as one byte per pixel: 0x00 black and
// 0xFF white.
inline std::vector<std::uint8_t> pixel_bytes(std::initializer_list<std::string_view> rows) {
    std::vector<std::uint8_t> bytes;
    for (std::string_view row : rows)
        for (char c : row)
            bytes.push_back(c == 'X' ? 0x00 : 0xFF);
    return bytes;
}

// The inverse of pixel_bytes for one image of `columns` pixels per row, so a
// failed comparison prints a picture.
inline std::string pixel_rows(const std::vector<std::uint8_t>& bytes, std::size_t columns) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % columns == 0)
            text += '\n';
        text += bytes[i] == 0x00 ? 'X' : bytes[i] == 0xFF ? '.' : '?';
    }
    return text;
}

}  // namespace zarn::image::testing

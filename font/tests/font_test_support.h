// Builders shared by the font tests: program bytes and small fonts.
#pragma once

#include "font/src/cmap_parser.h"
#include "font/src/pdf_font.h"
#include "font/src/tounicode.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::font::test {

inline std::span<const std::uint8_t> program_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline ToUnicodeMap tounicode_of(std::string_view program) {
    return parse_tounicode(program_bytes(program));
}

// A byte string from hex digits, for codes: "0041" is the two bytes 00 41.
inline std::string hex(std::string_view digits) {
    std::string bytes;
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += char(value(digits[i]) << 4 | value(digits[i + 1]));
    return bytes;
}

inline PdfFont simple_font(BuiltinEncoding encoding, std::optional<std::string> base_font = std::nullopt) {
    SimpleFont font;
    font.encoding.value = NamedEncoding{encoding};
    font.base_font = std::move(base_font);
    return PdfFont{std::move(font)};
}

inline PdfFont composite_font(std::string encoding_name, std::uint8_t code_length = 2) {
    CompositeFont font;
    font.encoding_name = std::move(encoding_name);
    font.code_length = code_length;
    return PdfFont{std::move(font)};
}

// The lengths of the codes the CMap cuts `bytes` into.
inline std::vector<std::size_t> code_lengths(const CMap& cmap, std::string_view bytes) {
    std::vector<std::size_t> lengths;
    for (std::size_t position = 0; position < bytes.size();) {
        std::size_t length = cmap_code_length(cmap, bytes, position);
        lengths.push_back(length);
        position += length;
    }
    return lengths;
}

}  // namespace zarn::font::test

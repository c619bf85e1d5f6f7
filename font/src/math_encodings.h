// Code tables of the TeX math fonts (CMMI, CMSY, CMEX and MSBM), whose
// embedded programs often come without a ToUnicode map and whose built-in
// encodings are none of the standard ones.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::font {

struct MathEncoding {
    std::string_view name;  // the font-name prefix that selects the table
    std::array<char32_t, 128> code_points;  // 0 where the code maps to nothing

    // The code point of the code, or none (codes above 127 included).
    std::optional<char32_t> at(std::uint8_t code) const {
        if (code >= code_points.size() || code_points[code] == 0)
            return std::nullopt;
        return code_points[code];
    }
};

// The table for a font name, chosen by the first four bytes after any subset
// tag ("CMSY", "CMMI", "CMEX" or "MSBM", case-sensitive), or null.
const MathEncoding* math_encoding_for_font(std::string_view font_name);

}  // namespace zarn::font

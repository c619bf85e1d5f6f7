// Code points and their UTF-8 form, as the font tables and decoders use them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::font {

// Whether the number is a Unicode scalar value: at most U+10FFFF and not a
// surrogate (U+D800 to U+DFFF).
constexpr bool is_scalar_value(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Appends the UTF-8 form of a scalar value. The caller guarantees the value
// is one; anything else is written as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// The UTF-8 form of U+FFFD, the text of a code that nothing maps.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

}  // namespace zarn::font

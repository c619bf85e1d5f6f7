// Unicode services over UTF-8 text: canonical composition (Normalization Form
// C), the White_Space property, and stepping through and writing code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::core {

// The text in Normalization Form C (canonical decomposition, then canonical
// composition). Compatibility characters (ligatures, full-width forms) stay.
// Ill-formed UTF-8 is passed through unchanged.
std::string normalize_nfc(std::string_view text);

// Whether the code point is a combining mark drawn over or under its base
// without advancing (general category Mn or Me).
bool is_nonspacing_mark(char32_t c);

// Whether the number is a Unicode scalar value: at most U+10FFFF and not a
// surrogate (U+D800 to U+DFFF).
constexpr bool is_scalar_value(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// The UTF-8 form of U+FFFD, the text of whatever cannot be decoded.
inline constexpr std::string_view replacement_character_utf8 = "\xEF\xBF\xBD";

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t c);

// Decodes the code point that starts at `position` and advances past it. An
// ill-formed sequence yields U+FFFD and advances one byte.
char32_t next_code_point(std::string_view text, std::size_t& position);

// Writes the UTF-8 form of a code point to `out`, which has room for four
// bytes, and returns how many it wrote. A value that is not a Unicode scalar
// value (a surrogate, or past U+10FFFF) is written as U+FFFD, so the output
// is always well-formed. Inline: the code page decoders call it per unit.
constexpr std::size_t encode_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (!is_scalar_value(c))
        c = 0xFFFD;
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Appends the UTF-8 form of a code point, as encode_utf8 writes it.
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
        return;
    }
    char bytes[4];
    out.append(bytes, encode_utf8(c, bytes));
}

// The bytes as valid UTF-8: every ill-formed sequence becomes U+FFFD. For
// quoting raw input (PDF names, say) in messages.
std::string to_valid_utf8(std::string_view bytes);

// The text without White_Space code points at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace zarn::core

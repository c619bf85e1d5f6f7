// Unicode services over UTF-8 text: canonical composition (Normalization Form
// C), the White_Space property, bidirectional classes and reordering, and
// stepping through and writing code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {

// The text in Normalization Form C (canonical decomposition, then canonical
// composition). Compatibility characters (ligatures, full-width forms) stay.
// Ill-formed UTF-8 is passed through unchanged.
std::string normalize_nfc(std::string_view text);

// Whether the code point is a combining mark drawn over or under its base
// without advancing (general category Mn or Me).
bool is_nonspacing_mark(char32_t c);

// Whether the code point is a letter (general category L). ASCII is tested
// inline; the rest asks the character database.
bool is_letter_beyond_ascii(char32_t c);
inline bool is_letter(char32_t c) {
    if (c < 0x80)
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return is_letter_beyond_ascii(c);
}

// Whether the number is a Unicode scalar value: at most U+10FFFF and not a
// surrogate (U+D800 to U+DFFF).
constexpr bool is_scalar_value(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// The UTF-8 form of U+FFFD, the text of whatever cannot be decoded.
inline constexpr std::string_view replacement_character_utf8 = "\xEF\xBF\xBD";

// Whether the code point has the Unicode White_Space property. Text is
// mostly ASCII, so that test is inline and the rest is not.
bool is_white_space_beyond_ascii(char32_t c);
inline bool is_white_space(char32_t c) {
    if (c < 0x80)
        return c == 0x20 || (c >= 0x09 && c <= 0x0d);
    return is_white_space_beyond_ascii(c);
}

// The strong bidirectional direction of a code point: left to right (class
// L), right to left (R and AL), or none for weak and neutral characters.
enum class StrongDirection : std::uint8_t { none, left_to_right, right_to_left };
StrongDirection strong_direction(char32_t c);

// A code point range of a text that reads in one direction.
struct BidiRun {
    std::size_t start = 0;  // code point index
    std::size_t length = 0;  // code points
    bool right_to_left = false;
    bool operator==(const BidiRun&) const = default;
};

// Reading order of a line given as it is displayed, left to right (text
// taken from a page whose glyphs were placed visually): the runs of `text`
// in reading order, found by the inverse of the Unicode bidirectional
// algorithm with a right-to-left paragraph when `right_to_left_paragraph`.
// Reading each run forwards, or backwards when it is right to left, gives
// the logical text. Empty when the text is empty or cannot be reordered (the
// caller keeps the order it has).
std::vector<BidiRun> display_to_logical_runs(std::span<const char32_t> text, bool right_to_left_paragraph);

// Decodes the code point that starts at `position` and advances past it. An
// ill-formed sequence yields U+FFFD and advances one byte. ASCII is decoded
// inline; a longer sequence by `next_multibyte_code_point`.
char32_t next_multibyte_code_point(std::string_view text, std::size_t& position);
inline char32_t next_code_point(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    return next_multibyte_code_point(text, position);
}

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

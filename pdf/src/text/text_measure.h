// What the reading order and the table detectors count in a span's text:
// characters (Unicode scalar values, an ill-formed byte counting as one
// U+FFFD), words (pieces between White_Space characters) and the characters
// at either end.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zarn::pdf {

std::size_t count_characters(std::string_view text);

// Pieces left when the text is split at White_Space characters; empty
// pieces do not count.
std::size_t count_words(std::string_view text);

// The largest byte of the text, 0 for an empty one: below 0x80 the text is
// ASCII. Found without a branch per byte.
inline unsigned char largest_byte(std::string_view text) {
    unsigned char largest = 0;
    for (char c : text)
        largest = largest < static_cast<unsigned char>(c) ? static_cast<unsigned char>(c) : largest;
    return largest;
}

// The first and the last character, or nothing for an empty text.
std::optional<char32_t> first_character(std::string_view text);
std::optional<char32_t> last_character(std::string_view text);

}  // namespace zarn::pdf

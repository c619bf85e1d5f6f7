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

// The first and the last character, or nothing for an empty text.
std::optional<char32_t> first_character(std::string_view text);
std::optional<char32_t> last_character(std::string_view text);

}  // namespace zarn::pdf

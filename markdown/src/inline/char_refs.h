// Character references in inline text: "&name;" from a fixed table of 121
// HTML names, "&#65;" in decimal and "&#x41;" in hexadecimal.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zarn::markdown {

struct CharacterReference {
    char32_t code_point = 0;
    std::size_t end = 0;  // the position after the ';'
};

// Reads the reference that starts with the '&' at text[amp]. The ';' must lie
// within the 31 bytes after the '&' (the first one found decides). A named
// reference is matched case-sensitively; a numeric one is an unsigned 32-bit
// number (a leading '+' is accepted) where 0 gives U+FFFD and a surrogate or
// a value above U+10FFFF is no reference. Nothing when the text is no
// reference, so the '&' stays text.
std::optional<CharacterReference> match_character_reference(std::string_view text, std::size_t amp);

}  // namespace zarn::markdown

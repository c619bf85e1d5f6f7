// The standard glyph names of the characters a font drawn from text is
// asked for most: Latin-1, Greek, common punctuation, arrows, mathematical
// operators and the fi and fl ligatures, 314 characters in all. A font whose
// charset names its glyphs is searched by these names.
#pragma once

#include <optional>
#include <string_view>

namespace zarn::font {

// The standard glyph name of the character, or none when the table lacks it.
std::optional<std::string_view> unicode_glyph_name(char32_t c);

}  // namespace zarn::font

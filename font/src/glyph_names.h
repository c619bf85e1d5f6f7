// Glyph names to Unicode: the glyph list, the underscore ligature names, the
// "uniXXXX" and "uXXXX[XX]" forms and the names of TeX math glyphs. Every
// lookup is a search over constant data and never allocates.
#pragma once

#include <optional>
#include <string_view>

namespace zarn::font {

// The code point of the exact glyph-list entry for the name, or none; the
// whole Adobe Glyph List is searched (the afii names among them).
std::optional<char32_t> glyph_list_search(std::string_view name);

// The name of the glyph-list entry that carries the code point, or none. No
// two entries share a code point, so the answer is unique.
std::optional<std::string_view> glyph_list_name(char32_t code_point);

// The code point of the exact math-glyph entry for the name, or none.
std::optional<char32_t> math_glyph_name_to_unicode(std::string_view name);

// The code point a glyph name stands for, trying in order: the glyph list,
// the ligature names f_f, f_i, f_l, s_t, f_f_i and f_f_l, "uni" with 4 to 6
// hex digits (a number that is no scalar value ends the search with none),
// "u" with 4 to 6 hex digits, and the math glyph names. Case matters.
std::optional<char32_t> glyph_name_to_unicode(std::string_view name);

}  // namespace zarn::font

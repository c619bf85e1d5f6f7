// Glyphs of a parsed Type 1 font: outlines by glyph name (accented
// characters composed from their components), advances by one-byte code
// through the font's own encoding or by name, and the font's hint values.
#pragma once

#include "font/src/postscript/ps_hint_params.h"
#include "font/src/type1/type1_font.h"
#include "font/src/types/glyph_outline.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::font {

// The glyph's outline; none for a name the font lacks, a program that
// fails, a glyph that draws nothing, or an accented character whose
// components are missing, draw nothing or are accented themselves.
std::optional<GlyphOutline> type1_glyph_outline(const Type1Font& font, std::string_view name);

// The advance of the glyph the code names in the font's encoding (see
// Type1Font::code_to_glyph): an override when the caller set one, else the
// width the program sets, truncated and limited to 65535. None for a code
// without a glyph and for a width of 0 or less.
std::optional<std::uint16_t> type1_glyph_advance(const Type1Font& font, std::uint8_t code);

// The same for a glyph name.
std::optional<std::uint16_t> type1_glyph_advance_by_name(const Type1Font& font, std::string_view name);

// The font's blue zones and standard stems; none when it has neither.
std::optional<PsHintParams> type1_hint_params(const Type1Font& font);

}  // namespace zarn::font

// Glyphs of a parsed CFF font by character and by name, glyph names by id,
// and the font's PostScript hint values.
#pragma once

#include "font/src/cff/cff_font.h"
#include "font/src/postscript/ps_hint_params.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::font {

// The glyph of a character: in a font with glyph names, the glyph named by
// the character's standard glyph name; in a CID-keyed font (no names), the
// character's low 16 bits as glyph id when below the glyph count. None for a
// character without a standard name, or whose name the font lacks, so that
// the caller goes on to its next font.
std::optional<std::uint16_t> cff_glyph_for_char(const CffFont& font, char32_t c);

// The glyph with the name, else the glyph with the part before the first
// period ("a.sc" finds "a"); none in a CID-keyed font.
std::optional<std::uint16_t> cff_glyph_by_name(const CffFont& font, std::string_view name);

// The charset's name of the glyph; none for an unnamed glyph, an id out of
// range, and every glyph of a CID-keyed font (which has CIDs, not names).
// The view lives as long as the font; nothing is allocated.
std::optional<std::string_view> cff_glyph_name(const CffFont& font, std::uint16_t glyph);

// The hint values of the first Private record; none when it has no blue
// zones and neither StdHW nor StdVW.
std::optional<PsHintParams> cff_hint_params(const CffFont& font);

}  // namespace zarn::font

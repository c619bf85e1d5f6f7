// The glyph name of each code of a simple or Type 3 font, which the font
// assets pass to the renderer so that it can find glyphs by name.
#pragma once

#include "font/src/pdf_font.h"

#include <optional>
#include <vector>

namespace zarn::font {

// Simple: for each code its encoding maps, the glyph-list name of the code
// point (codes whose code point has none get no name), the names of the
// embedded program's own encoding over them when that encoding underlies the
// codes, and the /Differences names laid over all in order. Type 3: the font's own glyph names.
// Composite: none. None as well when no code has a name. Pairs come in
// ascending code order.
std::optional<std::vector<CodeGlyphName>> simple_font_glyph_names(const PdfFont& font);

}  // namespace zarn::font

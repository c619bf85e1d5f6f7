// The code to glyph name pairs a simple PDF font with a TrueType program and
// no usable /Encoding takes from the program itself: its symbol (3,0) or
// Macintosh Roman (1,0) cmap subtable gives each byte code a glyph, and the
// 'post' table gives the glyph its name.
#pragma once

#include "font/src/pdf_font.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// For codes 0 to 255 in order: with a (3,0) subtable, the glyph at the code,
// else at 0xF000 + code; otherwise the (1,0) subtable's glyph at the code.
// Codes whose glyph has no name, or the name ".notdef", are left out. None
// when the program is no TrueType, its cmap has neither subtable, its 'post'
// names no glyph, or no code gets a name.
std::optional<std::vector<CodeGlyphName>> truetype_program_encoding(std::span<const std::uint8_t> program);

}  // namespace zarn::font

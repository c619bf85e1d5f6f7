// The character each glyph of a TrueType program stands for, for composite
// PDF fonts whose codes are glyph ids and that have no ToUnicode map.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::font {

// One entry per glyph id (numGlyphs of 'maxp'), 0 where nothing is known:
// the code point of the glyph's 'post' name, else the lowest code point
// that a Unicode cmap subtable ((3,1), (3,10) or platform 0; formats 4, 6
// and 12) maps to the glyph. Empty when the program is no TrueType or has
// no readable 'maxp'. The walk of each subtable is bounded by
// limits::max_cmap_reverse_mappings, and a format 12 group is walked only
// over the glyph ids the font has.
std::vector<char32_t> truetype_glyph_unicodes(std::span<const std::uint8_t> program);

}  // namespace zarn::font

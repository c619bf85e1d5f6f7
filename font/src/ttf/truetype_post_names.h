// Glyph names from the 'post' table of an sfnt font program: format 1 (the
// standard Macintosh order) and format 2 (indices into that order and into
// the table's own Pascal strings). Other formats carry no names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::font {

// The name of each glyph id, at most numGlyphs of 'maxp' of them; an empty
// string where a format 2 index names a string the table does not hold.
// Empty when the program has no readable directory, 'maxp' or 'post', or a
// 'post' of another format. Reads stay within the table.
std::vector<std::string> truetype_post_glyph_names(std::span<const std::uint8_t> program);

}  // namespace zarn::font

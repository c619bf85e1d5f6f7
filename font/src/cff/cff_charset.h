// The charset of a compact font program: the string identifier (or, in a
// CID-keyed font, the CID) of every glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::font {

// Marks a glyph the charset gives no identifier.
inline constexpr std::uint32_t cff_charset_none = 0xFFFFFFFF;

// The identifier of each of `glyph_count` glyphs: glyph 0 has 0 (.notdef),
// the others what the charset at `offset` gives, cff_charset_none where it
// gives nothing. Offsets 0, 1 and 2 (the predefined charsets) all read as
// ISOAdobe, whose identifiers stop at 228. Never fails: an unknown format
// or an offset outside the data gives glyph 0 alone, a cut-off table the
// glyphs read before the cut.
std::vector<std::uint32_t> read_cff_charset(std::span<const std::uint8_t> data, std::size_t offset,
                                            std::size_t glyph_count);

}  // namespace zarn::font

// What an embedded font program tells of the text of its glyphs, for PDF
// fonts whose own dictionaries tell nothing (no ToUnicode map, no standard
// encoding): the code-to-glyph-name pairs of the program's own encoding, and
// the character each glyph id stands for.
#pragma once

#include "font/src/pdf_font.h"
#include "font/src/tounicode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// The program's own encoding as (code, glyph name) pairs: a Type 1 program's
// encoding array, a CFF program's encoding through its charset (also inside
// an OpenType font), a TrueType program's (3,0) or (1,0) cmap through its
// 'post' names. None when the program declares none or cannot be read.
std::optional<std::vector<CodeGlyphName>> program_code_names(std::span<const std::uint8_t> program,
                                                             ProgramKind kind);

// One character per glyph id, 0 where nothing is known: a TrueType
// program's 'post' names, else its Unicode cmap read backwards; a CFF
// program's charset names (a CID-keyed program names no glyph). Empty for
// Type 1 programs and programs that cannot be read.
std::vector<char32_t> program_glyph_characters(std::span<const std::uint8_t> program, ProgramKind kind);

// A ToUnicode map for two-byte codes that are glyph ids, giving each glyph
// its character (ligatures spelled out as letters); none when no glyph has
// one.
std::optional<ToUnicodeMap> glyph_id_tounicode(std::span<const char32_t> characters);

}  // namespace zarn::font

// The encoding a CFF program carries for itself, for a simple PDF font whose
// dictionary gives no usable /Encoding: code to glyph name.
#pragma once

#include "font/src/pdf_font.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// The code and glyph name pairs of the program's encoding, codes ascending:
// the predefined Standard or Expert encoding (every code it places), or the
// program's own table (format 0 or 1, with its supplements, which win over
// the table for a code both give), whose glyph ids are named through the
// charset. None for a program that does not parse, a CID-keyed font, or an
// own table at an offset outside the program or of an unknown format.
std::optional<std::vector<CodeGlyphName>> cff_program_encoding(std::span<const std::uint8_t> program);

}  // namespace zarn::font
